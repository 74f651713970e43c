#pragma once
// What the journal window shows for each result of the journal library's
// row operations, as one table: the message key, its caption key and icon,
// and whether the result code follows the text.  Nothing for a result that
// shows nothing.
#include <cstdint>
#include <optional>

class QWidget;

namespace logbook {

enum class JobCall { Retry, Cancel, Delete };

struct ResultMessage {
  const char* key;
  const char* caption;
  unsigned icon;
  bool withCode = false;
};

std::optional<ResultMessage> resultMessage(JobCall call, int32_t result);

// LogbookMdl::ConfirmUnfinishedDelete: the journal library calls it, with
// no arguments, before it deletes a row that is not finished; 1 deletes, 2
// keeps.  It asks with the texts set for the delete running now, over the
// journal window that runs it.
class Labels;
int32_t confirmUnfinishedDelete();
void setDeleteConfirmTexts(const Labels* labels, QWidget* owner = nullptr);

}  // namespace logbook
