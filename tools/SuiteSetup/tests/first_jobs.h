#pragma once
// The first job of each program, as a person does it on a fresh install.
// The test calls a job again and again once the program's window shows,
// until the job answers true (done) or a box it did not ask for shows; a
// job drives the program's windows on its first calls, as its `Job` record
// says, and checks the result on every call.
#include "programs_suite.h"

namespace programs {

using FirstJob = bool (*)(Suite&, Job&);

// The fax tools.
bool portControllerStarted(Suite&, Job&);
bool receivedFaxOpened(Suite&, Job&);
bool faxNoticeAnswered(Suite&, Job&);
bool entrySaved(Suite&, Job&);
bool coverSheetEdited(Suite&, Job&);
bool prefixSaved(Suite&, Job&);

// The document manager and the viewers.
bool sampleOnDesktop(Suite&, Job&);
bool viewerShowsPage(Suite&, Job&);
bool codecViewerShowsPage(Suite&, Job&);

// The device's setting tools and the scanner.
bool deviceSettingsSaved(Suite&, Job&);
bool deviceAddressesSaved(Suite&, Job&);
bool statusAsked(Suite&, Job&);
bool panelScanSaved(Suite&, Job&);
bool pageScanned(Suite&, Job&);

// The setup tools.
bool launcherStartedSuite(Suite&, Job&);
bool firmwareSent(Suite&, Job&);
bool portSettingsWritten(Suite&, Job&);

// The fax gateway.
bool faxMailed(Suite&, Job&);
bool gatewayDatabaseMade(Suite&, Job&);
bool managerLaunched(Suite&, Job&);
bool bookEntrySaved(Suite&, Job&);

}  // namespace programs
