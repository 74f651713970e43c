// The ordinal table: the send client binds the settings reader by number.
#include <plat/library.h>

#include "storeclient/StoreClient.h"

extern "C" PLAT_EXPORT const plat::OrdinalEntry NvOrdinalTable[] = {
    {1, "DWordToStr"},
    {2, "ReadGatewaySetting"},
    {3, "GetStringLength"},
    {0, nullptr},
};
