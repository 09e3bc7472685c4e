#pragma once
// The implementations of the running operating system, one per concern. Each platform
// folder (posix/, later win32/) defines these; CMake picks the folder.
namespace platform {
class Registry;
class KnownFolders;
class Processes;
class SystemInfo;
class Clock;
class Desktop;
class Volumes;
class Launchers;
class Power;
class Logon;
class AppWindows;
class EventLog;
class TaskActivation;

Registry& DefaultRegistry();
KnownFolders& DefaultKnownFolders();
Processes& DefaultProcesses();
SystemInfo& DefaultSystemInfo();
Clock& DefaultClock();
Desktop& DefaultDesktop();
Volumes& DefaultVolumes();
Launchers& DefaultLaunchers();
Power& DefaultPower();
Logon& DefaultLogon();
AppWindows& DefaultAppWindows();
EventLog& DefaultEventLog();
TaskActivation& DefaultTaskActivation();
}  // namespace platform
