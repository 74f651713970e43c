#pragma once
// The entries of a port monitor plug-in: the library exports
// "InitializeMonitorEx" (registry root, table), which fills the table of
// thirteen entries in this order.  Texts are 8-bit.
#include <cstdint>

extern "C" {

struct NvPortInfo1 {
  char* pName;
};
struct NvPortInfo2 {
  char* pPortName;
  char* pMonitorName;
  char* pDescription;
  uint32_t fPortType;
  uint32_t Reserved;
};
struct NvDocInfo1 {
  const char* pDocName;
  const char* pOutputFile;
  const char* pDatatype;
};

struct NvMonitorTable {
  int (*EnumPorts)(const char* server, uint32_t level, uint8_t* buffer, uint32_t size, uint32_t* needed,
                   uint32_t* returned);
  int (*OpenPort)(const char* name, void** handle);
  void* OpenPortEx;
  int (*StartDocPort)(void* handle, const char* printer, uint32_t jobId, uint32_t level, uint8_t* docInfo);
  int (*WritePort)(void* handle, const uint8_t* data, uint32_t size, uint32_t* written);
  int (*ReadPort)(void* handle, uint8_t* data, uint32_t size, uint32_t* read);
  int (*EndDocPort)(void* handle);
  int (*ClosePort)(void* handle);
  int (*AddPort)(const char* server, void* window, const char* monitor);
  int (*ConfigurePort)(const char* server, void* window, const char* port);
  int (*DeletePort)(const char* server, void* window, const char* port);
  int (*GetPrinterDataFromPort)(void* handle, uint32_t controlId, const char* value, const char* in, uint32_t inSize,
                                char* out, uint32_t outSize, uint32_t* returned);
  int (*SetPortTimeOuts)(void* handle, void* timeouts, uint32_t reserved);
};

using NvInitializeMonitorExFn = int (*)(const char* registryRoot, NvMonitorTable* table);
// The error of a failed entry, from the optional export "NvMonitorLastError".
using NvMonitorLastErrorFn = uint32_t (*)();
}
