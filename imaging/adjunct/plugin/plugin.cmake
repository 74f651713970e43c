# Sending pages to the sending places of the plug-in bar, built into
# Adjunct: its sources and exported entry.
list(APPEND ADJUNCT_SOURCES plugin/send_pages.cpp plugin/convert_page.cpp plugin/read_back.cpp
  plugin/print_place.cpp)
list(APPEND ADJUNCT_EXPORTS PlugInWndExecutePluginApplicatoin)
