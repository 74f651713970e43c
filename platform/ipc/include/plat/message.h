#pragma once
// Thread message queues and message windows that reach across processes.
//
// A thread gets a message queue when it first calls one of these functions
// (or ensureQueue()); from then on any thread of any process (of the same
// suite root) can post to it by thread id.  A message window belongs to the
// thread that created it: its handler runs on that thread, for messages
// posted to the window (when the thread dispatches them) and for messages
// sent to it (while the thread is inside getMessage, peekMessage, waitMessage
// or a send of its own, as on Win32).  Window handles are
// 32-bit values valid in every process; a window of a process that ended is
// no window any more.
//
// The queue's descriptor lets an event loop (the Qt bridge) watch it.
#include <plat/export.h>
#include <plat/ipc.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::message {

using ipc::Result;

// A window handle; 0 is none.
using HWND = uint32_t;

// Message numbers of Win32.
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUERYENDSESSION = 0x0011;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ENDSESSION = 0x0016;
inline constexpr uint32_t WM_COPYDATA = 0x004A;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_APP = 0x8000;

struct Msg {
  HWND hwnd = 0;  // 0 for a thread message
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  uint32_t time = 0;  // milliseconds since the system started
  // Who posted it, as the queue recorded it (not as the poster claims in
  // wParam or lParam): 0 for timers and WM_QUIT.
  uint32_t senderProcessId = 0;
  uint32_t senderThreadId = 0;
};

// The payload of WM_COPYDATA.  To send one, pass the address of a CopyData
// as lParam of sendMessage(hwnd, WM_COPYDATA, ...); the receiving handler
// gets the address of its own copy as lParam, valid during the call.
struct CopyData {
  uint64_t dwData = 0;
  uint32_t cbData = 0;
  const void* lpData = nullptr;
};
// The most bytes one WM_COPYDATA carries: 16 MiB, far above the command
// lines and file lists the programs hand over.  A larger send fails with
// InvalidArgument, and a receiver takes no payload larger than this, nor
// one whose file does not hold the size its message claims.
inline constexpr uint32_t kMostCopyDataBytes = uint32_t{16} << 20;

// A window's handler: the result goes back to a sender.
using WindowProc = std::function<int64_t(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam)>;

// ---- the calling thread's queue

// Creates the calling thread's queue (the functions below do it too).
PLAT_EXPORT Result ensureQueue();

// PostThreadMessage: NotFound when the thread has no queue (or never
// existed), Gone when it ended, LimitExceeded when its queue is full.
PLAT_EXPORT Result postThreadMessage(uint32_t threadId, uint32_t message, uint64_t wParam, int64_t lParam);

// GetMessage: waits for a posted message (thread or window) or a timer;
// handles messages sent to this thread's windows meanwhile.  A filter of
// hwnd (0 = any) and a message range (0, 0 = all) limits what is taken.
// False for WM_QUIT (`out` holds it, wParam = the exit code).
PLAT_EXPORT bool getMessage(Msg& out, HWND hwnd = 0, uint32_t filterMin = 0, uint32_t filterMax = 0);

enum class Peek { NoRemove, Remove };
// PeekMessage: true when a message was there.
PLAT_EXPORT bool peekMessage(Msg& out, Peek mode, HWND hwnd = 0, uint32_t filterMin = 0, uint32_t filterMax = 0);

// WaitMessage with a time-out: true when a message waits (sent messages
// that arrive meanwhile are handled and do not count).
PLAT_EXPORT bool waitMessage(uint32_t milliseconds = ipc::INFINITE);

// PostQuitMessage: getMessage returns WM_QUIT once the queue has no posted
// message left.
PLAT_EXPORT void postQuitMessage(int exitCode);

// DispatchMessage: calls the handler of the message's window (0 for thread
// messages or a window of another thread).
PLAT_EXPORT int64_t dispatchMessage(const Msg& msg);

// The usual loop: gets and dispatches until WM_QUIT; returns its exit code.
// `onThreadMessage` receives messages without a window.
PLAT_EXPORT int runMessageLoop(const std::function<void(const Msg&)>& onThreadMessage = nullptr);

// SetTimer: hwnd 0 makes a thread timer and returns a new id (the `id`
// argument is ignored); for a window of this thread, `id` is the timer's id
// (an existing timer with that id is restarted).  WM_TIMER comes with
// wParam = id.  0 on failure.
PLAT_EXPORT uint32_t setTimer(HWND hwnd, uint32_t id, uint32_t milliseconds);
PLAT_EXPORT bool killTimer(HWND hwnd, uint32_t id);

// A descriptor that becomes readable when something may wait in the
// calling thread's queue, and the milliseconds until its next timer is due
// (-1 for none): an event loop watches both and then drains the queue with
// peekMessage.
PLAT_EXPORT int queueDescriptor();
PLAT_EXPORT int nextTimerMilliseconds();
// Tells the program that started this process and waits for its message
// loop to be idle (waitForInputIdle) that the loop now waits for input:
// getMessage and waitMessage tell it themselves, an event loop of its own
// calls this when it has drained the queue.
PLAT_EXPORT void markInputIdle();

// ---- windows

// A message window of the calling thread; destroyed with the object.
class PLAT_EXPORT Window {
 public:
  Window() = default;
  ~Window();
  Window(Window&& other) noexcept;
  Window& operator=(Window&& other) noexcept;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // CreateWindow of a message window with a class name and a title.
  // LimitExceeded when the suite's window table is full.
  static Result create(std::string_view className, std::string_view title, WindowProc proc, Window& out);

  HWND handle() const { return hwnd_; }
  explicit operator bool() const { return hwnd_ != 0; }
  // DestroyWindow (sends WM_DESTROY first).
  void destroy();
  // Gives the window up without destroying it (destroyWindow() ends it).
  HWND release();

 private:
  HWND hwnd_ = 0;
};

// DestroyWindow: only for windows of the calling thread.
PLAT_EXPORT bool destroyWindow(HWND hwnd);
PLAT_EXPORT bool isWindow(HWND hwnd);
// FindWindow: by class name and/or title (null matches any), ignoring case.
PLAT_EXPORT HWND findWindow(const char* className, const char* title);
// EnumWindows: the handles of every window of the suite root, of every
// process, in no particular order.
PLAT_EXPORT std::vector<HWND> enumWindows();
// The thread that owns a window (0 when it is none); `processId` optional.
PLAT_EXPORT uint32_t windowThreadProcessId(HWND hwnd, uint32_t* processId = nullptr);
PLAT_EXPORT std::string windowText(HWND hwnd);
// GetClassName: the class a window was created with ("" when it is none).
PLAT_EXPORT std::string windowClassName(HWND hwnd);
PLAT_EXPORT bool setWindowText(HWND hwnd, std::string_view title);

// Window properties (SetProp, GetProp, RemoveProp): named values on a
// window that every process can read, so that a program marks its main
// window for a later start to find.  Names (1 to 31 bytes) compare without
// regard to case; a window holds up to 8.  Only the window's own process
// sets and removes them: false (or 0) for another's window, a window that
// is none, a bad name or a full window.  getProp gives 0 for a property the
// window lacks; removeProp gives the value it had.
PLAT_EXPORT bool setProp(HWND hwnd, std::string_view name, int64_t value);
PLAT_EXPORT int64_t getProp(HWND hwnd, std::string_view name);
PLAT_EXPORT int64_t removeProp(HWND hwnd, std::string_view name);
// The first window of any process that holds the property (0 for none).
PLAT_EXPORT HWND findWindowWithProp(std::string_view name);

// PostMessage: NotFound for a handle that is no window.  WM_COPYDATA cannot
// be posted (InvalidArgument).
PLAT_EXPORT Result postMessage(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam);
// SendMessage / SendMessageTimeout: runs the window's handler on its thread
// and returns its result; while waiting, messages sent to this thread are
// handled.  Timeout when no answer came in time, Gone when the window's
// thread or process ended.  A send that timed out stays in the window's
// queue and is still handled when its thread gets to it, except a
// WM_COPYDATA, empty or not: it is withdrawn at the timeout and the
// handler never sees it (one the receiver had taken already returns Ok at
// the timeout, without the handler's result).
PLAT_EXPORT Result sendMessage(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam, int64_t* result = nullptr);
PLAT_EXPORT Result sendMessageTimeout(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam,
                                      uint32_t milliseconds, int64_t* result = nullptr);

// The process that sent or posted the message a window handler of the
// calling thread is handling now (InSendMessageEx and the queue's record
// of the poster, not what the message claims): this process for a call on
// its own thread, 0 outside a handler.  A handler trusts pointers in a
// message only from its own process.
PLAT_EXPORT uint32_t messageSenderProcessId();

// DefWindowProc: WM_CLOSE destroys the window; everything else gives 0.
PLAT_EXPORT int64_t defWindowProc(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam);

}  // namespace plat::message
