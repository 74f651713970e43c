// Telvora: the gateway send client.
#include <telvora/App.h>

int main(int argc, char** argv) { return telvora::TelvoraMain(argc, argv); }
