# TWAIN acquisition, built into Adjunct: its sources and exported entries.
list(APPEND ADJUNCT_SOURCES twain/twap_exports.cpp twain/twap_negotiate.cpp twain/twap_steps.cpp
  twain/twap_transfer.cpp)
list(APPEND ADJUNCT_EXPORTS TWAPProcInit TWAPProcInitEx TWAPProcSelectDS TWAPScanImage TWAPProcMessage TWAPProcEnd)
