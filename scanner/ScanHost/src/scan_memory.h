#pragma once
// The services of every scan path: the device's state as the panel's error
// box, image memory cleared to blank paper for each of the 23 image types,
// and narrow colour samples widened to 0 to 255.
#include <scanhost/part_libraries.h>

#include <cstdint>

namespace scanhost {

// The panel's error kind for a device status of PtlCtlGetDevStatus: -1 to
// -6 and the link's statuses (-8 to -10) their own kinds, anything else
// `other`.
int32_t ErrorKindOfStatus(int32_t status, int32_t other);

// Asks the device's status and shows the matching box (MMER_OTHER for any
// status without a kind of its own).
void DevIfErrorMsg(const PartLibraries& libs);

// Fills `lines` lines of `bytesPerLine` bytes from `data` with the type's
// blank paper (its black when `black` is non-zero).  Types 17 to 19 are
// written in whole three-byte pixels; the bytes after the last whole pixel
// of a line keep their value.  Types above 22: nothing.
void DevIfMemWhClr(const ConversionEntries& conversion, uint8_t type, uint8_t black, uint8_t* data,
                   uint32_t bytesPerLine, uint32_t lines);

// Widens the 3- to 7-bit samples of types 14 to 21 in place: the top value
// becomes 255, any other s becomes s times the type's factor.
void DevIfExpandSamples(uint8_t type, uint8_t* data, uint32_t bytesPerLine, uint32_t lines);

// The DCIT_ name of an image type ("" above 22).
const char* ImageTypeName(uint8_t type);

}  // namespace scanhost
