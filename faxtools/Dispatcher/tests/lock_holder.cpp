// Holds a named mutex for the TIFF lock tests: dispatcher_lock_holder NAME
// takes the mutex, prints "held", and releases it when its input ends.
#include <plat/ipc.h>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  plat::ipc::Mutex mutex;
  if (plat::ipc::Mutex::create(argv[1], false, mutex) != plat::ipc::Result::Ok) return 1;
  if (!plat::ipc::wait(mutex, plat::ipc::INFINITE).signalled()) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  return mutex.release() == plat::ipc::Result::Ok ? 0 : 1;
}
