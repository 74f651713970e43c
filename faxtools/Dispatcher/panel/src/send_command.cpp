// The send command: the recipients, the cover sheet and the document TIFF
// turned into rows of the send queue with their job TIFFs and device job
// files, each row released once its files are whole.
#include "control_names.h"

#include <faxtools/dial_prefix.h>
#include <faxtools/form_helpers.h>
#include <dispatcher/job_submission.h>
#include <dispatcher/messages.h>
#include <dispatcher/page_fitter.h>
#include <faxtools/entry_box.h>
#include <dispatcher/panel/held_document.h>
#include <dispatcher/panel/send_command.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/startup.h>

#include <plat/file.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace dispatcher {

namespace mb = plat::ui::mb;

namespace {

// The recipient fields of a cover sheet from a row of the recipient list.
coverlet::RecipientRow coverRecipient(const TwinRows& rows, size_t i) {
  return {rows.hidden(i, kColName),       rows.hidden(i, kColCompany),   rows.hidden(i, kColDepartment),
          rows.hidden(i, kColHonorific),  rows.hidden(i, kColJobTitle),  rows.hidden(i, kColAddress),
          rows.hidden(i, kColPhone),      rows.hidden(i, kColExtension), rows.hidden(i, kColFax)};
}

bool copyWhole(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  return plat::file::readWhole(from, bytes) == plat::file::Status::Ok &&
         plat::file::replaceContent(to, bytes) == plat::file::Status::Ok;
}

}  // namespace

SendCommand::SendCommand(Startup& startup, SendPanel& panel)
    : startup_(startup), panel_(panel), c_(panel.controls()) {}

void SendCommand::deleteCoverWorkFiles() {
  const DispatcherSettings& s = startup_.settings;
  killFileIfExists(s.crossToResolutionTif);
  killFileIfExists(s.crossResizeTif);
  killFileIfExists(s.renderedCoverSheet);
}

void SendCommand::deleteDocumentWorkFiles() {
  const DispatcherSettings& s = startup_.settings;
  killFileIfExists(s.toResolutionTif);
  killFileIfExists(s.resizeTif);
}

bool SendCommand::drawCoverSheet(size_t row) {
  const coverlet::RecipientRow r = coverRecipient(panel_.recipients().rows(), row);
  return panel_.coverSheet().makeCoverSheetTiff(&r, startup_.settings.renderedCoverSheet, 1);
}

bool SendCommand::fitAndConvert(const std::string& fitted, const std::string& source, uint32_t pages,
                                const std::string& converted, int32_t code, const char* failLabel,
                                const char* failCaption) {
  // A fitting that failed leaves the fitted file as it was: converted, the
  // pages an earlier send left would go out in place of these.
  const FitResult fit = fitPagesToFaxWidth(fitted, source, panel_.options().size, pages);
  const int32_t result = fit.ok() ? startup_.sheetKit.fineToStd(fitted.c_str(), converted.c_str(), code) : 0;
  if (fit.ok() && result == 0) return true;
  // Pages that could not be written (a full disk) are no fault of the
  // document: the box says so and names the folder.
  if (fit.status == FitResult::Status::WriteFailed || result == IMG_ERR_WRITE)
    tellPagesNotWritten();
  else
    startup_.messages.show({failLabel}, failCaption, mb::IconWarning);
  return false;
}

bool SendCommand::convertCoverSheet(int32_t code) {
  const DispatcherSettings& s = startup_.settings;
  return fitAndConvert(s.crossResizeTif, s.renderedCoverSheet, 1, s.crossToResolutionTif, code, "Message17",
                       "MessageCaption6");
}

void SendCommand::tellPagesNotWritten() {
  const Labels& l = startup_.messages.labels();
  plat::ui::messageBox(nullptr,
                       l.get("Message82") + "\n" +
                           std::filesystem::path(startup_.settings.commonFolder).lexically_normal().string(),
                       l.get("MessageCaption20"), mb::IconWarning);
}

void SendCommand::tellPartlyQueued(const std::vector<std::string>& names, bool diskFull) {
  // Every row stays in the list, those queued too: the box names them, so
  // that a second send does not fax them again.
  const Labels& l = startup_.labels;
  const std::string text = l.get("Message61") + (diskFull ? "\n" + l.get("Message63") : std::string()) + "\n" +
                           l.get("Message78") + recipientLines(l, names);
  plat::ui::messageBox(&panel_, text, l.get("MessageCaption9"), mb::Ok);
}

void SendCommand::sendFax() {
  DispatcherSettings& s = startup_.settings;
  const Messages& messages = startup_.messages;
  SendOptions& options = panel_.options();
  HeldDocument& document = panel_.document();
  toggleBusyCursor(&panel_);
  panel_.enablePreviewTimer(1);
  panel_.coverSheet().sending = true;
  const TiffLock lock = panel_.tiffLock();
  const int32_t handle = lock.lockOrTell();
  // The ends: without the lock; once the lock is held (the work files go
  // too, whichever step made them).
  auto endA = [&] {
    panel_.enablePreviewTimer(0);
    toggleBusyCursor(&panel_);
    panel_.coverSheet().sending = false;
  };
  auto endB = [&] {
    deleteCoverWorkFiles();
    deleteDocumentWorkFiles();
    lock.unlock(handle);
    endA();
  };
  if (handle == 0) return endA();

  if (!plat::text::trim(c_.text1[0]->text().toStdString()).empty()) panel_.addDirectEntry();
  TwinRows& rows = panel_.recipients().rows();
  if (rows.empty()) {
    messages.show({"Message6"}, "MessageCaption1", mb::IconInformation);
    return endB();
  }
  // A mode only a hand-edited options file gives is refused before any row.
  const int32_t mode = options.crossAddition;
  if (mode < kCoverPerRecipient || mode > kCoverNone) return endB();
  const bool sheetChosen = !s.coverSheetName.empty() && s.coverSheetName != startup_.labels.get("CrossSelect2");
  if (sheetChosen) panel_.coverSheet().savePsfTextFonts();
  if (options.crossAddition != kCoverNone && !drawCoverSheet(0)) return endB();

  const int32_t contents = checkSendContents(startup_.sheetKit, messages, options.crossAddition, options.coverMsg,
                                             s.documentTiff(), s.renderedCoverSheet, document.present);
  if (contents == 0) return endB();
  if (contents == 1 &&
      messages.show({"Message32"}, "MessageCaption9", mb::IconQuestion | mb::OkCancel) != plat::ui::id::Ok)
    return endB();
  if (!startup_.checkFreeSpace(s.outFolder(), 3) || !startup_.checkFreeSpace(s.programFolder, 3)) return endB();
  panel_.checkRecipientsAgainstPhoneBook();
  const size_t n = rows.size();
  if (n < 1) {
    messages.show({"Message6"}, "MessageCaption1", mb::IconInformation);
    return endB();
  }
  // Nothing is queued with a number that dials nothing.
  if (!panel_.recipients().allDiallable()) {
    c_.recipientView->refresh();
    // The row the box spoke of is shown, however long the list.
    if (QTreeWidgetItem* said = c_.recipientView->view()->selectedItems().value(0))
      c_.recipientView->view()->scrollToItem(said);
    endB();
    // The list takes the focus once the panel is enabled again: the focus
    // going back to a box would clear the list's selection and hide the row.
    c_.recipientView->view()->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The rendering at the first row may have given up the cover sheet.
  const int32_t sendMode = options.crossAddition;
  int32_t broadcast = n > 1 && sendMode != kCoverPerRecipient ? 1000 : 0;
  panel_.countDocumentPages();
  setConversionTempNames(s);
  // A resolution without a code ends before any row, with the lock given back.
  const int32_t code = resolutionCode(options.kaizoudo, options.quality);
  if (code == 0) return endB();
  if (document.present && !fitAndConvert(s.resizeTif, s.documentTiff(),
                                          static_cast<uint32_t>(std::max(document.pageCount, 0)),
                                          s.toResolutionTif, code, "Message22", "MessageCaption20"))
    return endB();
  if (startPortController(s, messages, s.portctrlSendStart) == PortControllerStart::Missing) return endB();

  // The dial prefixes and the PIN that Habitat keeps are read at every job.
  setHandoffIniPath(s);
  const JobQueue queue(startup_.journal, startup_.sheetKit, messages, s.outFolder(), retryPause);
  const std::string documentTitle = document.jobTitle();
  // The recipients not yet entered, in a note while the send runs: a
  // sender killed part-way leaves them named for its next start.
  const SendNote note = startup_.sendNote();
  std::vector<QueueRecipient> recipients;
  for (size_t i = 0; i < n; ++i) {
    const std::string name = rows.shown(i, kColName);
    recipients.push_back({name.empty() ? rows.shown(i, kColCompany) : name,
                          jobDialString(s.dedidCfg, s.handoffIni, rows.hidden(i, kColLineKind), rows.shown(i, kColFax))});
  }
  std::vector<bool> entered(n, false);
  int32_t lastRowId = 0;
  // The note before recipient `next`'s row is entered.
  auto writeNote = [&](size_t next) {
    SendNote::Content content;
    content.next = SIZE_MAX;
    content.lastRowId = lastRowId;
    for (size_t i = 0; i < n; ++i) {
      if (entered[i]) continue;
      if (i == next) content.next = content.unentered.size();
      content.unentered.push_back(recipients[i]);
    }
    note.write(content);
  };
  writeNote(0);
  size_t queued = 0;
  std::vector<std::string> queuedNames;               // as their rows show them
  bool headMade = false;                              // the broadcast's (or the lone row's) files
  bool coverReady = sendMode != kCoverNone;           // mode 0: the cover sheets can be drawn
  size_t drawnFor = 0;                                // the row whose cover sheet is drawn
  int32_t pending = 0;                                // a row entered and not released
  // A cover sheet that could not be drawn or converted part-way stops the
  // send; its box has spoken, and the rows released before it still go.
  bool stopped = false;
  for (size_t i = 0; i < n; ++i) {
    const bool withCover = sendMode == kCoverCommon || (sendMode == kCoverPerRecipient && coverReady);
    SendJobValues values;
    values.pages = document.pageCount + (withCover ? 1 : 0);
    values.title = documentTitle;
    values.computer = s.computerName;
    values.name = rows.shown(i, kColName);
    values.company = rows.shown(i, kColCompany);
    values.dialString = recipients[i].dialString;
    // The rows of the broadcast after this one (a row that got no job
    // before it takes nothing from the count).
    values.restRecCnt = broadcast != 0 ? static_cast<int32_t>(n - i - 1) : 0;
    const int32_t job = queue.createJobRecord(sendJobRecord(values), broadcast);
    if (job < 0) break;
    if (job == 0) {
      // A head whose broadcast was taken back leaves nothing of it queued.
      if (broadcast != 0 && broadcast != 1000) {
        queued = 0;
        break;
      }
      // A full queue was said once: the rest of a long list would only
      // bring the same box again for every recipient.
      if (queue.queueFull()) break;
      writeNote(i + 1);
      continue;
    }
    pending = job;
    // The row names its recipient now, whatever becomes of the send.
    entered[i] = true;
    lastRowId = job;
    writeNote(i + 1);
    if (broadcast != 0) {
      // The first row entered heads the broadcast, and its files are built.
      if (broadcast == 1000) {
        broadcast = job;
        if (!queue.renameJobTiff(job)) break;
      }
    } else if (!queue.renameJobTiff(job)) {
      break;
    }

    const std::string jobTiff = jobTiffName(s.outFolder(), job);
    bool filesMade = true;
    if (sendMode == kCoverPerRecipient) {
      MergeState merge;
      // Row 1's sheet is drawn again; a row after one that got no job gets its own.
      if (coverReady && (i == 0 || drawnFor != i)) {
        if (!drawCoverSheet(i)) {
          stopped = true;
          break;
        }
        drawnFor = i;
        coverReady = options.crossAddition != kCoverNone;
      }
      if (coverReady) {
        if (!convertCoverSheet(code)) {
          stopped = true;
          break;
        }
        filesMade = !mergeTiff(startup_.sheetKit, messages, s.crossToResolutionTif, jobTiff, merge) &&
                    (!document.present || !mergeTiff(startup_.sheetKit, messages, s.toResolutionTif, jobTiff, merge));
      } else {
        // The cover sheet could no longer be drawn: the document alone.
        filesMade = document.present && copyWhole(s.toResolutionTif, jobTiff);
      }
      if (!filesMade) break;
      deleteCoverWorkFiles();
      if (coverReady && i + 1 < n) {
        if (!drawCoverSheet(i + 1)) {
          stopped = true;
          break;
        }
        drawnFor = i + 1;
        coverReady = options.crossAddition != kCoverNone;
      }
      if (queue.makeDeviceJobFile(jobTiff) != 1) break;
    } else if (!headMade && sendMode == kCoverCommon) {
      if (!drawCoverSheet(i) || !convertCoverSheet(code)) {
        stopped = true;
        break;
      }
      MergeState merge;
      if (mergeTiff(startup_.sheetKit, messages, s.crossToResolutionTif, jobTiff, merge)) {
        deleteCoverWorkFiles();
        break;
      }
      if (document.present && mergeTiff(startup_.sheetKit, messages, s.toResolutionTif, jobTiff, merge)) break;
      if (queue.makeDeviceJobFile(jobTiff) != 1) break;
      deleteCoverWorkFiles();
      headMade = true;
    } else if (!headMade) {
      if (document.present && !copyWhole(s.toResolutionTif, jobTiff)) break;
      if (queue.makeDeviceJobFile(jobTiff) != 1) break;
      headMade = true;
    }
    if (!queue.waitDeviceReady(job)) break;
    pending = 0;
    ++queued;
    queuedNames.push_back(recipients[i].name);
  }
  // A send that stopped early says why when the disk filled up, measured
  // before a take-back gives room again.
  const bool diskFull =
      queued < n && (startup_.shortOfSpace(s.outFolder(), 3) || startup_.shortOfSpace(s.programFolder, 3));
  if (pending != 0) queue.takeBack(pending);
  // What was not queued is told now.
  note.remove();

  if (queued > 0 && queued == rows.size()) {
    // Every recipient has the pages: none of them stays for the next fax.
    document.forgetSentDocument();
    rows.clear();
    panel_.refreshLists();
    c_.label2->setText("0");
    panel_.clearText1();
    c_.text2->setText(qtext(startup_.labels.get("DefaultSubject")));
    c_.text3->setPlainText(qtext(startup_.labels.get("DefaultComment")));
  } else if (queued > 0) {
    tellPartlyQueued(queuedNames, diskFull);
  } else if (!stopped) {
    messages.show({"Message18", diskFull ? "Message63" : "Message19"}, "MessageCaption2", mb::Ok);
  }
  lock.unlock(handle);
  deleteCoverWorkFiles();
  deleteDocumentWorkFiles();
  panel_.coverSheet().sending = false;
  toggleBusyCursor(&panel_);
  panel_.enablePreviewTimer(0);
}

}  // namespace dispatcher
