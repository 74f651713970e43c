/* NvGatheredWrites.so, preloaded into the Ghostscript that NvPdfRaster's
 * rasteriser starts.  CUPS's raster device writes its pages a line per
 * write() (115,200 system calls of 307 bytes for 36 one-bit Letter pages
 * at 300 dpi), and on one processor those calls cost the road about a
 * tenth of its time.  In a process named "gs" whose standard output is a
 * pipe (and not its standard error's too), this library gathers the writes to standard output into writes of
 * up to 64 KB: the same bytes in the same order, fewer system calls.
 *
 * What is gathered goes out when the next write would not fit, before
 * standard output is closed or replaced, and at the process's normal end.
 * A write that fails reports its error on the next write to standard
 * output; one that fails at the end makes the process end with status 1,
 * so that the rasteriser's failure is seen.  A child made by fork() starts
 * with nothing gathered.  Every other file and program is left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kGathered = 1 << 16 };

/* The calls this library puts in front of the C library's. */
#define EXPORTED __attribute__((visibility("default")))

typedef ssize_t (*WriteCall)(int, const void*, size_t);
typedef int (*CloseCall)(int);
typedef int (*Dup2Call)(int, int);

static WriteCall realWrite;
static CloseCall realClose;
static Dup2Call realDup2;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int gathering;  /* standard output is a pipe of a process "gs" */
static int failure;    /* errno of a write of gathered bytes that failed */
static size_t held;
static char buffer[kGathered];

/* Writes all of `data`; 0, or the errno that stopped it. */
static int writeAll(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = realWrite(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    size -= (size_t)n;
  }
  return 0;
}

/* Sends what is gathered; called with the lock held. */
static void flushHeld(void) {
  if (held > 0 && failure == 0) failure = writeAll(buffer, held);
  held = 0;
}

static void forgetInChild(void) {
  held = 0;
  gathering = 0;
  pthread_mutex_init(&lock, NULL);
}

__attribute__((constructor)) static void start(void) {
  realWrite = (WriteCall)dlsym(RTLD_NEXT, "write");
  realClose = (CloseCall)dlsym(RTLD_NEXT, "close");
  realDup2 = (Dup2Call)dlsym(RTLD_NEXT, "dup2");
  /* Standard error going into the same pipe would reach it out of turn. */
  struct stat out, err;
  const int sharedWithErrors = fstat(STDERR_FILENO, &err) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
                               err.st_dev == out.st_dev && err.st_ino == out.st_ino;
  gathering = realWrite && realClose && realDup2 && strcmp(program_invocation_short_name, "gs") == 0 &&
              fstat(STDOUT_FILENO, &out) == 0 && S_ISFIFO(out.st_mode) && !sharedWithErrors;
  if (gathering) pthread_atfork(NULL, NULL, forgetInChild);
}

__attribute__((destructor)) static void end(void) {
  if (!gathering) return;
  pthread_mutex_lock(&lock);
  flushHeld();
  gathering = 0;
  const int failed = failure;
  pthread_mutex_unlock(&lock);
  if (failed) _exit(1);
}

EXPORTED ssize_t write(int fd, const void* data, size_t size) {
  if (fd != STDOUT_FILENO || !gathering) {
    if (!realWrite) realWrite = (WriteCall)dlsym(RTLD_NEXT, "write");
    return realWrite(fd, data, size);
  }
  pthread_mutex_lock(&lock);
  if (held + size > sizeof buffer) flushHeld();
  ssize_t result = (ssize_t)size;
  if (failure) {
    errno = failure;
    result = -1;
  } else if (size >= sizeof buffer) {
    const ssize_t n = realWrite(fd, data, size);
    if (n < 0) failure = errno;
    result = n;
  } else {
    memcpy(buffer + held, data, size);
    held += size;
  }
  pthread_mutex_unlock(&lock);
  return result;
}

EXPORTED int close(int fd) {
  if (!realClose) realClose = (CloseCall)dlsym(RTLD_NEXT, "close");
  int failed = 0;
  if (fd == STDOUT_FILENO && gathering) {
    pthread_mutex_lock(&lock);
    flushHeld();
    gathering = 0;
    failed = failure;
    pthread_mutex_unlock(&lock);
  }
  const int closed = realClose(fd);
  if (failed) {
    errno = failed;
    return -1;
  }
  return closed;
}

EXPORTED int dup2(int from, int to) {
  if (!realDup2) realDup2 = (Dup2Call)dlsym(RTLD_NEXT, "dup2");
  if (to == STDOUT_FILENO && gathering) {
    pthread_mutex_lock(&lock);
    flushHeld();
    gathering = 0;
    pthread_mutex_unlock(&lock);
  }
  return realDup2(from, to);
}
