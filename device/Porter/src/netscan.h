#pragma once
// Network-scanner reception: the three outside libraries, the scanner
// settings, the address information for the registration library and the
// receive callback of the LPD receiver.
#include "handoff.h"

#include <porter/netscan_api.h>

#include <mfp/system_table.h>

#include <plat/library.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace porter {

// Fills the 512-byte address record for a request about `ipv4` from the
// network-scanner settings (registry with the PtlCtrl.cfg fallback).
void FillAddressRecord(uint8_t* record, uint32_t ipv4, const std::string& nsSubkey, const std::string& cfg);

// The address record as the log shows it: every field but the password.
std::string AddressRecordLogText(const uint8_t* record);

// The data format of an arriving job: the value of its last control item
// of kind 3, or 1 when there is none.
int32_t JobDataFormat(const uint8_t* items, int32_t count);

// A received path with its last four characters replaced by ".pdf".
std::string PdfNameOf(const std::string& received);

class NetScan {
 public:
  NetScan(mfp::MfpSystemTable& table, Handoff& handoff, std::string cfg, std::string nsSubkey);
  ~NetScan();
  NetScan(const NetScan&) = delete;
  NetScan& operator=(const NetScan&) = delete;

  std::function<void(int32_t code, std::string_view text)> log;

  // Loads the three libraries from `folder`; 0 or the error of the last failure.
  int32_t load(const std::string& folder);
  // Reads the scanner settings; with `registration` registers again.
  int32_t reload(bool registration);
  int32_t startReception();
  int32_t endRegistration();
  // Ends the registration and the reception and frees the list.
  void end();
  void unload();

  // The callbacks' bodies.
  int32_t addressInfo(uint8_t* record, uint32_t ipv4);
  int32_t received(const uint8_t* job, const uint8_t* items);

 private:
  void note(int32_t code, std::string_view text) const;

  mfp::MfpSystemTable& t_;
  Handoff& handoff_;
  std::string cfg_, nsSubkey_;
  plat::Library enrol_, lpd_, forge_;
  NsAutoregInitializeFn regInit_ = nullptr;
  NsAutoregTerminateFn regEnd_ = nullptr;
  LpdHostStartFn lpdStart_ = nullptr;
  LpdHostEndFn lpdEnd_ = nullptr;
  LpdHostPathChangeFn lpdPath_ = nullptr;
  PdfForgeFromTiffFn fromTiff_ = nullptr;
};

}  // namespace porter
