// The ordinal table: the send client binds the settings reader by number.
#include <plat/library.h>

#include "storeclient/StoreClient.h"

PLAT_ORDINAL_TABLE = {
    {1, "DWordToStr"},
    {2, "ReadGatewaySetting"},
    {3, "GetStringLength"},
    {0, nullptr},
};
