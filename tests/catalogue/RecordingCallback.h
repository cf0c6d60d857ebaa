/*
 * Lets a test follow one load request from start to end. The callback notes a delivery in the
 * DeliveryRecord the test keeps, and signals done only from its destructor, so waiting on done
 * also ends when nothing was delivered. The record is held by reference and must outlive the
 * callback.
 */
#pragma once

#include "engine/catalogue/ToneColorManager.h"

#include <atomic>
#include <vector>

// What the deliveries of a test's requests did: one record per request, shared with its callback.
struct DeliveryRecord
{
    std::atomic<ToneColor*> delivered { nullptr };
    std::atomic<int> calls { 0 };
    std::atomic<bool> wanted { true };
    std::atomic<bool> deleted { false };
    std::atomic<bool> onRequestingThread { false };
    juce::Thread::ThreadID requestingThread = juce::Thread::getCurrentThreadId();
    juce::WaitableEvent done;
};

class RecordingCallback : public ToneColorManager::ToneColorLoadCallback
{
public:
    explicit RecordingCallback (DeliveryRecord& r) : record (r) {}
    ~RecordingCallback() override
    {
        record.deleted = true;
        record.done.signal();
    }

    void toneColorLoaded (ToneColor* toneColor) override
    {
        record.onRequestingThread = juce::Thread::getCurrentThreadId() == record.requestingThread;
        record.delivered = toneColor;
        // Counted after the tone is stored, so a thread that sees the call also sees what was
        // delivered.
        ++record.calls;
    }

    bool isStillWanted() override { return record.wanted; }

private:
    DeliveryRecord& record;
};
