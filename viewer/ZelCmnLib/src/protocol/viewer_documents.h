#pragma once
// The viewer's side of the command protocol over real documents of the
// library: the shown document with its current page and the temporary
// document beside it, answering the window messages 12024 to 12030 and the
// DDE items of topic "System".  The test viewer program serves with it, as
// a viewer main window can.
#include <plat/dde.h>
#include <zelcmn/document.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zel::protocol {

class ViewerDocuments {
 public:
  ViewerDocuments();
  ~ViewerDocuments();
  ViewerDocuments(const ViewerDocuments&) = delete;
  ViewerDocuments& operator=(const ViewerDocuments&) = delete;

  // Opens the document text (a path or a command text) as the shown or the
  // temporary document; the temporary one held already is not opened
  // again.  0 or the library's error code.
  int32_t open(const std::string& text, uint32_t& count);
  int32_t openTemp(const std::string& text, uint32_t& count);
  void close();
  uint32_t pageCount(bool temp) const;
  uint32_t currentPage() const { return current_; }
  // False for a page outside the shown document.
  bool setCurrentPage(int64_t page);
  const std::string& shownText() const { return shownText_; }
  // A page's thumbnail or full image as a packed DIB (page 0: the current
  // page); empty for a page outside the document.
  std::vector<uint8_t> thumbnail(int64_t page, bool temp);
  std::vector<uint8_t> pageDib(int64_t page);

  // The window message's answer, as the viewer's main window gives it.
  int64_t answer(uint32_t message, uint64_t wParam, int64_t lParam);
  // The DDE item's answer (the format is not looked at) and a poke.
  std::optional<std::vector<uint8_t>> request(const std::string& item);
  bool poke(const std::string& item, const std::vector<uint8_t>& data);
  // Hands the server's requests and pokes to this object.
  void serve(plat::dde::Server& server);

 private:
  // The shown and the temporary document share one image when they name
  // the same file, which cannot be opened twice.
  using Image = std::shared_ptr<ZelImgHandle>;
  int32_t load(const std::string& text, Image& into, std::string& intoPath, const Image& other,
               const std::string& otherPath, uint32_t& count);

  Image shown_, temp_;
  std::string shownText_, tempText_, shownPath_, tempPath_;
  uint32_t current_ = 0;
};

}  // namespace zel::protocol
