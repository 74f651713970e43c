// File mappings and their views.
#include "object.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace plat::ipc::detail {

// What a view maps: an object's data after its first page, or a real file.
class MappingCore {
 public:
  // Set for named and unnamed mappings; their descriptor and lock belong to the Segment, so fileFd
  // stays -1 and is not closed here.
  std::shared_ptr<Segment> segment;  // page-file mappings
  int fileFd = -1;                   // file-backed mappings
  uint64_t size = 0;
  bool writable = true;

  ~MappingCore() {
    if (fileFd >= 0) ::close(fileFd);
  }
  int fd() const { return segment ? segment->fd : fileFd; }
  // Views of an object skip its header page: with 4096-byte pages, view offset 0 is file offset
  // 4096.
  uint64_t dataOffset() const { return segment ? pageSize() : 0; }
};

}  // namespace plat::ipc::detail

namespace plat::ipc {
namespace {

// Reuses this process's live MappingCore for the name, or wraps a new Segment in one. The callers
// pass out.core_ as core, so out.close() leaves it empty if the call fails.
Result openMapping(std::string_view name, uint64_t size, detail::OpenMode mode, FileMapping& out,
                   std::shared_ptr<detail::MappingCore>& core, bool* created) {
  out.close();
  // Opening takes the size from the header instead, so only creation needs one.
  if (mode != detail::OpenMode::Open && size == 0) return Result::InvalidArgument;
  detail::SegmentRequest req;
  req.name = name;
  req.kind = detail::Kind::Mapping;
  req.mode = mode;
  req.dataSize = size;
  std::shared_ptr<void> cached;
  std::shared_ptr<detail::Segment> seg;
  Result r = detail::openSegment(req, seg, created, &cached);
  if (r != Result::Ok) return r;
  // The cast rests on openSegment having checked the kind before it looked in the cache.
  if (cached) {
    core = std::static_pointer_cast<detail::MappingCore>(cached);
    return r;
  }
  core = std::make_shared<detail::MappingCore>();
  // Read from the header, since an existing mapping keeps its creator's size whatever the caller
  // asks: requesting 8192 bytes of a 4096-byte one yields 4096.
  core->size = seg->header()->dataSize;
  core->segment = seg;
  // Unnamed mappings cannot be found again by name, so they stay out of the table.
  if (!seg->path.empty()) detail::addCached(seg->dev, seg->ino, core);
  return r;
}

}  // namespace

// ---- MappedView

MappedView::MappedView() = default;
MappedView::~MappedView() { unmap(); }

MappedView::MappedView(MappedView&& o) noexcept { *this = std::move(o); }

// The self test matters: without it unmap() would drop the very view being moved.
MappedView& MappedView::operator=(MappedView&& o) noexcept {
  if (this != &o) {
    unmap();
    base_ = std::exchange(o.base_, nullptr);
    baseSize_ = std::exchange(o.baseSize_, 0);
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    core_ = std::move(o.core_);
  }
  return *this;
}

Result MappedView::flush() {
  if (!base_) return Result::InvalidArgument;
  if (::msync(base_, baseSize_, MS_SYNC) != 0) return detail::systemError();
  return Result::Ok;
}

void MappedView::unmap() {
  if (base_) ::munmap(base_, baseSize_);
  base_ = data_ = nullptr;
  baseSize_ = size_ = 0;
  core_.reset();
}

// ---- FileMapping

FileMapping::FileMapping() = default;
FileMapping::~FileMapping() = default;
FileMapping::FileMapping(FileMapping&&) noexcept = default;
FileMapping& FileMapping::operator=(FileMapping&&) noexcept = default;

// Views hold the core too, so they stay mapped, and a named object stays held, until the last of
// them goes.
void FileMapping::close() { core_.reset(); }

uint64_t FileMapping::size() const { return core_ ? core_->size : 0; }

Result FileMapping::create(std::string_view name, uint64_t size, FileMapping& out, bool* created) {
  return openMapping(name, size, detail::OpenMode::Create, out, out.core_, created);
}

Result FileMapping::createNew(std::string_view name, uint64_t size, FileMapping& out) {
  return openMapping(name, size, detail::OpenMode::CreateNew, out, out.core_, nullptr);
}

Result FileMapping::open(std::string_view name, FileMapping& out) {
  return openMapping(name, 0, detail::OpenMode::Open, out, out.core_, nullptr);
}

// Covers the first size bytes, or the whole file for 0. A 100-byte file gives 100 for 0 and 40 for
// 40; 300 grows it to 300 if writable and fails otherwise.
Result FileMapping::openFile(const std::string& path, uint64_t size, bool writable, FileMapping& out) {
  out.close();
  int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Result::NotFound : detail::systemError();
  auto core = std::make_shared<detail::MappingCore>();
  core->fileFd = fd;
  core->writable = writable;
  struct stat st;
  if (::fstat(fd, &st) != 0) return detail::systemError();
  uint64_t current = static_cast<uint64_t>(st.st_size);
  if (size > current) {
    if (!writable) return Result::InvalidArgument;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return detail::systemError();
    current = size;
  }
  if (current == 0) return Result::InvalidArgument;  // an empty file cannot be mapped
  core->size = size ? size : current;
  out.core_ = std::move(core);
  return Result::Ok;
}

// Unlike openFile, takes the file only at exactly the given size and does not grow it.
Result FileMapping::openNamedFile(const std::string& path, uint64_t size, FileMapping& out) {
  out.close();
  // O_NONBLOCK keeps the open from waiting on a special file before the regular-file test below; a
  // symbolic link as the last part of the path fails with ELOOP.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? Result::NotFound : errno == ELOOP ? Result::InvalidArgument : detail::systemError();
  auto core = std::make_shared<detail::MappingCore>();
  core->fileFd = fd;
  core->writable = true;
  struct stat st;
  if (::fstat(fd, &st) != 0) return detail::systemError();
  if (!S_ISREG(st.st_mode) || size == 0 || static_cast<uint64_t>(st.st_size) != size) return Result::InvalidArgument;
  core->size = size;
  out.core_ = std::move(core);
  return Result::Ok;
}

Result FileMapping::map(MappedView& out, uint64_t offset, size_t length) const {
  out.unmap();
  if (!core_) return Result::InvalidArgument;
  // Offsets count from the start of the data and must be page multiples, as mmap demands. With
  // 10000 bytes and 4096-byte pages, offset 4096 with length 0 maps the remaining 5904; length
  // 6000 is refused.
  if (offset % pageSize() != 0 || offset >= core_->size) return Result::InvalidArgument;
  uint64_t available = core_->size - offset;
  if (length == 0) length = static_cast<size_t>(available);
  if (length > available) return Result::InvalidArgument;
  int prot = PROT_READ | (core_->writable ? PROT_WRITE : 0);
  void* p = ::mmap(nullptr, length, prot, MAP_SHARED, core_->fd(), static_cast<off_t>(core_->dataOffset() + offset));
  if (p == MAP_FAILED) return detail::systemError();
  out.base_ = p;
  out.baseSize_ = length;
  out.data_ = p;
  out.size_ = length;
  out.core_ = core_;
  return Result::Ok;
}

}  // namespace plat::ipc
