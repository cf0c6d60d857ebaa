// The SDK's own definitions behind FUnknown and FUID.
#include "pluginterfaces/base/funknown.cpp"
