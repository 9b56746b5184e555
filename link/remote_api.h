#pragma once
// RemoteApi: the device's remote API as the ActiveSync path, the agent installation, the
// transfers and the device file window use it. One object is one use: Init() (which waits at most
// kRemoteApiInitWaitMs for the device), the calls, Uninit(). RemoteApiSession brackets a use so
// that Uninit() follows every Init(), also on failure paths.
//
// Results follow the device's conventions, because the callers rely on them: booleans for most
// calls, 0 or a Win32 error code for the registry, kInvalidFileAttributes for an absent path,
// kInvalidDeviceHandle for a failed open, an HRESULT for the first device's platform name.
// Device paths use backslashes and are compared without regard to case on the device.
//
// The back end behind CreateRemoteApi() talks to the device bridge (link/bridge_protocol.h);
// every call has a time-out, so a stalled bridge cannot hang the program. Objects are not shared
// between threads: a worker thread makes its own.

#include <QDateTime>
#include <QFileDevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

inline constexpr int kRemoteApiInitWaitMs = 2000;
// The block size of every copy to the device.
inline constexpr int kRemoteCopyBlock = 4096;
// Device paths and process arguments carry at most this many code units.
inline constexpr int kDeviceMaxPath = 259;

// Special folders.
inline constexpr int kCsidlPrograms = 2;
inline constexpr int kCsidlStartup = 7;

inline constexpr uint32_t kFileAttributeDirectory = 16;
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
inline constexpr uint32_t kInvalidDeviceHandle = 0;

inline constexpr uint32_t kHkeyLocalMachine = 0x80000002u;
inline constexpr uint32_t kHkeyCurrentUser = 0x80000001u;

// Processor architectures of the system record.
inline constexpr uint16_t kProcessorArchitectureIntel = 0;
inline constexpr uint16_t kProcessorArchitectureArm = 5;

// Win32 error codes the device reports.
namespace device_error {
inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kPathNotFound = 3;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kInvalidHandle = 6;
inline constexpr uint32_t kNotSupported = 50;
inline constexpr uint32_t kInvalidParameter = 87;
inline constexpr uint32_t kInvalidName = 123;
inline constexpr uint32_t kDirNotEmpty = 145;
inline constexpr uint32_t kAlreadyExists = 183;
inline constexpr uint32_t kFilenameTooLong = 206;
inline constexpr uint32_t kTimeout = 1460;
inline constexpr uint32_t kNotConnected = 1168;  // "element not found": no device attached
inline constexpr uint32_t kNoMoreFiles = 18;
inline constexpr uint32_t kWriteFault = 29;
inline constexpr uint32_t kReadFault = 30;
inline constexpr uint32_t kFileTooLarge = 223;      // a file grew past the size it was listed with
inline constexpr uint32_t kOperationAborted = 995;  // the caller stopped the call
}  // namespace device_error

// HRESULT_FROM_WIN32(1168): the first-device query when no device is attached.
inline constexpr uint32_t kHresultNoDevice = 0x80070490u;

struct DeviceVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t platformId = 0;
    QString servicePack;
};

struct DeviceSystemInfo {
    uint16_t processorArchitecture = 0;
    uint32_t processorType = 0;
    uint32_t pageSize = 0;
    uint32_t processors = 0;
};

// What became of a program started on the device.
struct DeviceProcessEnd {
    bool ended = false;
    uint32_t exitCode = 0;
    QString message;  // what the program said about its end; may be empty
};

// One entry of a device folder listing.
struct DeviceFileEntry {
    QString name;
    uint32_t attributes = 0;
    uint64_t size = 0;
    QDateTime modified;  // UTC
    bool IsFolder() const { return (attributes & kFileAttributeDirectory) != 0; }
};

class RemoteApi {
public:
    virtual ~RemoteApi() = default;

    // Starts a use and waits at most waitMs for the device; true when connected.
    virtual bool Init(int waitMs = kRemoteApiInitWaitMs) = 0;
    // Ends the use; harmless without a successful Init().
    virtual void Uninit() = 0;
    // The error of the last failed call (a device error code).
    virtual uint32_t LastError() const = 0;
    // The device's address on the link (dotted), where its agent connects from; empty when not
    // connected.
    virtual QString DeviceAddress() const = 0;

    // kCsidlPrograms or kCsidlStartup.
    virtual bool GetSpecialFolderPath(int folder, QString& path) = 0;
    // The command line a shortcut file names, possibly in double quotes.
    virtual bool GetShortcutTarget(const QString& shortcut, QString& target) = 0;

    // 0 on success, else a device error code.
    virtual uint32_t RegOpenKey(uint32_t root, const QString& subKey, uint32_t& key) = 0;
    // A value of exactly 4 bytes.
    virtual uint32_t RegQueryDword(uint32_t key, const QString& name, uint32_t& value) = 0;
    virtual uint32_t RegCloseKey(uint32_t key) = 0;

    // True when the program was started (its handles are closed at once), with its process id.
    virtual bool CreateProcess(const QString& program, const QString& argument, uint32_t& processId) = 0;
    // Whether a started program has ended, and how.
    virtual bool ProcessResult(uint32_t processId, DeviceProcessEnd& end) = 0;

    virtual uint32_t GetFileAttributes(const QString& path) = 0;
    // Write access, shared for reading, always created (an existing file is replaced).
    virtual uint32_t CreateFile(const QString& path) = 0;
    // Read access to an existing file.
    virtual uint32_t OpenFileForRead(const QString& path) = 0;
    // Up to 64 KiB per call; copies use kRemoteCopyBlock.
    virtual bool WriteFile(uint32_t handle, const char* data, int size) = 0;
    // Up to maxBytes into data; an empty result at the end of the file.
    virtual bool ReadFile(uint32_t handle, int maxBytes, QByteArray& data) = 0;
    virtual bool CloseHandle(uint32_t handle) = 0;

    virtual bool GetVersion(DeviceVersion& version) = 0;
    virtual bool GetSystemInfo(DeviceSystemInfo& info) = 0;
    // 0 and the platform name of the first connected device, or kHresultNoDevice.
    virtual uint32_t FirstDevicePlatform(QString& platform) = 0;

    // The folder's entries (without "." and ".."), in the device's order.
    virtual bool ListFolder(const QString& folder, std::vector<DeviceFileEntry>& entries) = 0;
    virtual bool DeleteFile(const QString& path) = 0;
    virtual bool CreateFolder(const QString& path) = 0;
    // An empty folder.
    virtual bool RemoveFolder(const QString& path) = 0;
    // Renames a file within the device; an existing `to` is replaced only when `replace` is set,
    // else the call fails with kAlreadyExists.
    virtual bool MoveFile(const QString& from, const QString& to, bool replace) = 0;

    // Several writes of one file in flight at once; false when any of them failed. The default
    // sends them one by one.
    virtual bool WriteBlocks(uint32_t handle, const std::vector<QByteArray>& blocks);

    // While `stop` answers true, a call that waits on the device gives up within a twentieth of a
    // second with kOperationAborted, and the use ends (Init() starts a new one). Called from the
    // thread that makes the calls; pass {} to clear.
    void SetInterrupt(std::function<bool()> stop) { interrupt_ = std::move(stop); }
    const std::function<bool()>& Interrupt() const { return interrupt_; }

protected:
    bool Interrupted() const { return interrupt_ && interrupt_(); }

private:
    std::function<bool()> interrupt_;
};

// Init() on construction, Uninit() on destruction. A session that reaches the device first removes
// the partial copies that earlier copies had to leave there (see CopyFileToDevice).
class RemoteApiSession {
public:
    explicit RemoteApiSession(RemoteApi& api, int waitMs = kRemoteApiInitWaitMs);
    ~RemoteApiSession() { api_.Uninit(); }
    RemoteApiSession(const RemoteApiSession&) = delete;
    RemoteApiSession& operator=(const RemoteApiSession&) = delete;
    bool Connected() const { return connected_; }

private:
    RemoteApi& api_;
    bool connected_;
};

// Why the PC's file of a copy from the device could not be made or written.
struct PcFailure {
    QFileDevice::FileError error = QFileDevice::NoError;
    QString text;  // the system's words
};

// How a file copy between the PC and the device behaves.
using CopyProgress = std::function<void(qint64 copied)>;
struct DeviceCopy {
    // Hears the bytes copied so far every few blocks.
    CopyProgress copied;
    // Asked between blocks; true stops the copy (which then fails with kOperationAborted).
    std::function<bool()> stop;
    // An existing target is replaced; when false the copy fails with kAlreadyExists instead.
    bool replace = true;
    // When given, a copy from the device that failed on the PC's side (its file could not be
    // made or written) says so here; it stays NoError when the device was at fault.
    PcFailure* pcFailure = nullptr;
    // Hears the device path of a partial copy that could not be removed (the device had gone).
    std::function<void(const QString&)> leftBehind;
};

// Copies a PC file to the device in kRemoteCopyBlock-byte blocks. The bytes go to a temporary name
// in the target's folder, which is renamed over the target only once complete, so that a failed or
// stopped copy leaves the target as it was and no temporary file behind; when the device goes away
// before that file can be removed, how.leftBehind hears its name, and the next RemoteApiSession
// that reaches the device removes it. False when the source is missing or unreadable, the target is
// an existing folder or cannot be created, or a read or write fails; `error`, when given, receives
// the reason as a Win32 error code.
bool CopyFileToDevice(RemoteApi& api, const QString& source, const QString& target, uint32_t* error = nullptr,
                      const DeviceCopy& how = {});
// Copies a device file of `listedSize` bytes (as its folder listed it) to the PC, through a
// temporary file in the target's folder renamed over the target once complete. A file that runs
// past its listed size plus a margin is refused (kFileTooLarge): a device that never ends a file
// cannot fill the PC's disk. False, with the target untouched, on any failure.
bool CopyFileFromDevice(RemoteApi& api, const QString& source, const QString& target, uint64_t listedSize,
                        uint32_t* error = nullptr, const DeviceCopy& how = {});
// The bytes a device file may grow by between its listing and its copy.
inline constexpr qint64 kDeviceFileGrowthMargin = qint64{1} << 20;
// False for an empty path or when the start fails.
bool StartDeviceProgram(RemoteApi& api, const QString& path, const QString& argument, uint32_t* processId = nullptr);
// Waits at most limitMs for a started program to end: 0 when it ended or the time passed (then
// `end.ended` is false), else the device error of asking, kOperationAborted once the api's
// interrupt answers true.
uint32_t AwaitDeviceProgram(RemoteApi& api, uint32_t processId, int limitMs, DeviceProcessEnd& end);

// The bridge address: ORVANTA_BRIDGE ("ADDR:PORT") from the environment, else kDefaultBridge.
inline constexpr const char* kBridgeVariable = "ORVANTA_BRIDGE";
inline constexpr const char* kDefaultBridge = "127.0.0.2:1605";
QString BridgeAddress();

// A remote API talking to the device bridge at BridgeAddress(); callTimeoutMs bounds every call.
std::unique_ptr<RemoteApi> CreateRemoteApi(int callTimeoutMs = 10000);
