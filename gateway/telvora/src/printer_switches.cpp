// The registration switches' work: the gateway printer is added and
// removed by the printer support, which this build does not carry; the
// switches end the program without a sheet either way.
#include <telvora/App.h>

namespace telvora {

void InstallGatewayPrinter() {}
void RemoveGatewayPrinter() {}

}  // namespace telvora
