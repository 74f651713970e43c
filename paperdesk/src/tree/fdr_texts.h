#pragma once
// The folder tree's texts: [Folder Information], and the texts of
// [New Folder Create Dialog] and [Backup Dialog] that it hands to the
// folder operations, each with its English default.
#include <paperdesk/ui_text_table.h>

#include <string>

#include "fdr_view.h"

namespace paperdesk {

struct CPaperdeskFdrView::Texts {
  std::string folderNameCheck, desktopName, shareTopName, defaultFolderName, duplicateFolderName1, duplicateFolderName2,
      typeDesktopLocalFolderName, typeShareFolderName, typeReadOnly, deleteCaption, deleteCheck1, deleteCheck2,
      deleteErrorFolder1, deleteErrorFolder2, deleteErrorCaption, deleteErrorMessage, deleteDirectoryKept,
      releaseCaption, releaseCheck1, releaseCheck2, nameError1, nameError2, nameExist1, nameExist2;
  std::string newCaption, newName, newPath, newRefer, newOk, newCancel, newReferTitle, newError, newExist,
      newShareCaption, newShareReferTitle;
  std::string backupCaption, backupSubFolders, backupReferTitle, backupOverwrite, backupMessage, backupCancelled,
      backupError, backupCancel;

  void load() { fillTexts(*this, kTable); }

  static constexpr const char* kFolder = "Folder Information";
  static constexpr const char* kNew = "New Folder Create Dialog";
  static constexpr const char* kBackup = "Backup Dialog";
  static constexpr UIText<Texts> kTable[] = {
      {kFolder, "FolderNameCheck", "0", &Texts::folderNameCheck},
      {kFolder, "DesktopName", "Desktop", &Texts::desktopName},
      {kFolder, "ShareTopName", "Share folder", &Texts::shareTopName},
      {kFolder, "DefaultFolderName", "New Folder", &Texts::defaultFolderName},
      {kFolder, "DuplicateFolderName1", "Copy", &Texts::duplicateFolderName1},
      {kFolder, "DuplicateFolderName2", "of", &Texts::duplicateFolderName2},
      {kFolder, "TypeDesktopLocalFolderName", "Desktop Folder", &Texts::typeDesktopLocalFolderName},
      {kFolder, "TypeShareFolderName", "Shared Folder", &Texts::typeShareFolderName},
      {kFolder, "TypeReadOnly", "(Read only)", &Texts::typeReadOnly},
      {kFolder, "DeleteMessageBoxCaption", "Confirm Folder Delete", &Texts::deleteCaption},
      {kFolder, "DeleteMessageBoxCheckMessage1", "Are you sure you want to delete the folder", &Texts::deleteCheck1},
      {kFolder, "DeleteMessageBoxCheckMessage2", "and delete all its contents?", &Texts::deleteCheck2},
      {kFolder, "DeleteMessageBoxErrorFolder1", "Are you sure you want to delete the folder",
       &Texts::deleteErrorFolder1},
      {kFolder, "DeleteMessageBoxErrorFolder2", "?", &Texts::deleteErrorFolder2},
      {kFolder, "DeleteErrorMessageBoxCaption", "Folder Delete", &Texts::deleteErrorCaption},
      {kFolder, "DeleteErrorMessageBoxMessage", "Folder and all its contents couldn't be deleted.",
       &Texts::deleteErrorMessage},
      {kFolder, "DeleteDirectoryKeptMessage",
       "The folder was deleted, but its directory stays on disk: the files listed below were not removed with "
       "it. Files named .copy.<number>.tmp are parts of copies into the folder, which may still be being made, "
       "on this computer or another, or which belong to another user. Remove the directory once its files are "
       "no longer needed.",
       &Texts::deleteDirectoryKept},
      {kFolder, "ReleaseShareFolderMessageBox", "Confirm Share Folder Release", &Texts::releaseCaption},
      {kFolder, "ReleaseShareFolderMessageBoxCheckMessage1", "Are you sure you want to release the sharing folder",
       &Texts::releaseCheck1},
      {kFolder, "ReleaseShareFolderMessageBoxCheckMessage2", "?", &Texts::releaseCheck2},
      {kFolder, "SpecifiedNameErrorMessage1", "Cannot rename", &Texts::nameError1},
      {kFolder, "SpecifiedNameErrorMessage2", ".", &Texts::nameError2},
      {kFolder, "SpecifiedNameExistMessage1", "Cannot rename", &Texts::nameExist1},
      {kFolder, "SpecifiedNameExistMessage2",
       ": A folder with the name you specified already exists. Specify a different name.", &Texts::nameExist2},
      {kNew, "Caption", "Creation of new folder", &Texts::newCaption},
      {kNew, "FolderName", "&Name", &Texts::newName},
      {kNew, "FolderPath", "Folder &Path", &Texts::newPath},
      {kNew, "ReferBtnName", "&Refer...", &Texts::newRefer},
      {kNew, "OKBtnName", "&OK", &Texts::newOk},
      {kNew, "CancelBtnName", "&Cancel", &Texts::newCancel},
      {kNew, "ReferDialogTitle", "Please choose folder which stores a document.", &Texts::newReferTitle},
      {kNew, "ErrorMessage", "Folder was not able to be created.", &Texts::newError},
      {kNew, "SpecifiedNameExistMessage",
       "A folder with the name you specified already exists. Specify a different name.", &Texts::newExist},
      {kNew, "ShareFdrCaption", "Creation of share folder", &Texts::newShareCaption},
      {kNew, "ShareFdrRefDlgTitle", "Please choose folder which shares a document.", &Texts::newShareReferTitle},
      {kBackup, "Caption", "Backup of documents", &Texts::backupCaption},
      {kBackup, "SubFolderCheckMessage", "Is the documents of sub folder also backed up together?",
       &Texts::backupSubFolders},
      {kBackup, "ReferDialogTitle", "Please choose a preservation place.", &Texts::backupReferTitle},
      {kBackup, "OverwriteCheckMessage", "The folder of the same name exists in a preservation place. May I overwrite?",
       &Texts::backupOverwrite},
      {kBackup, "BackupMessage", "Backing up...", &Texts::backupMessage},
      {kBackup, "CancelMessage", "Backup of documents was interrupted.", &Texts::backupCancelled},
      {kBackup, "ErrorMessage", "It failed in backup of documents", &Texts::backupError},
      {kBackup, "CancelBtnName", "&Cancel", &Texts::backupCancel},
  };
};

}  // namespace paperdesk
