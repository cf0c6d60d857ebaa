# Mends what JUCE's manifest helper writes into the LV2 bundle so that it passes lv2_validate:
#   cmake -DBUNDLE=<Vandrell.lv2> -DEMAIL=<address> -P Lv2Manifest.cmake
# The plug-in is also a doap:Project (the domain of doap:maintainer and doap:release), the
# maintainer's mailbox is a mailto: URI, ui:noUserResize is a feature rather than extension data
# and opts:interface is extension data rather than a feature. Text that is not as expected stops
# the build, so a changed JUCE is noticed instead of shipping an unmended manifest.
function(mend file from to)
    file(READ "${file}" text)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        string(FIND "${text}" "${to}" done)
        if(done EQUAL -1)
            message(FATAL_ERROR "${file}: expected text not found:\n${from}")
        endif()
        return()   # mended before (a rebuild that did not rerun the helper)
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    file(WRITE "${file}" "${text}")
endfunction()

mend("${BUNDLE}/dsp.ttl" "\ta lv2:InstrumentPlugin ;\n" "\ta lv2:InstrumentPlugin , doap:Project ;\n")
mend("${BUNDLE}/dsp.ttl" "foaf:mbox <${EMAIL}>" "foaf:mbox <mailto:${EMAIL}>")
mend("${BUNDLE}/ui.ttl"
     "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;\n"
     "\t\topts:interface ,\n\t\tui:resize ;\n")
mend("${BUNDLE}/ui.ttl"
     "\tlv2:optionalFeature\n\t\tui:noUserResize ,\n\t\topts:interface ,\n\t\topts:options ;\n"
     "\tlv2:optionalFeature\n\t\tui:noUserResize ,\n\t\topts:options ;\n")
