#pragma once
// The remote API over the device bridge protocol (link/bridge_protocol.h) on a loopback TCP
// connection. Calls block the calling thread for at most the call time-out; a time-out or a
// malformed reply closes the connection, and every later call fails at once with LastError().
// The transport is virtual so that the reply parsers can be fed without a socket.

#include "link/bridge_protocol.h"
#include "link/remote_api.h"

#include <QHostAddress>

class BridgeClient : public RemoteApi {
public:
    BridgeClient(const QHostAddress& address, quint16 port, int callTimeoutMs);
    ~BridgeClient() override;

    bool Init(int waitMs = kRemoteApiInitWaitMs) override;
    void Uninit() override;
    uint32_t LastError() const override { return lastError_; }
    QString DeviceAddress() const override { return open_ ? address_.toString() : QString(); }

    bool GetSpecialFolderPath(int folder, QString& path) override;
    bool GetShortcutTarget(const QString& shortcut, QString& target) override;
    uint32_t RegOpenKey(uint32_t root, const QString& subKey, uint32_t& key) override;
    uint32_t RegQueryDword(uint32_t key, const QString& name, uint32_t& value) override;
    uint32_t RegCloseKey(uint32_t key) override;
    bool CreateProcess(const QString& program, const QString& argument, uint32_t& processId) override;
    bool ProcessResult(uint32_t processId, DeviceProcessEnd& end) override;
    uint32_t GetFileAttributes(const QString& path) override;
    uint32_t CreateFile(const QString& path) override;
    uint32_t OpenFileForRead(const QString& path) override;
    bool WriteFile(uint32_t handle, const char* data, int size) override;
    bool ReadFile(uint32_t handle, int maxBytes, QByteArray& data) override;
    bool CloseHandle(uint32_t handle) override;
    bool GetVersion(DeviceVersion& version) override;
    bool GetSystemInfo(DeviceSystemInfo& info) override;
    uint32_t FirstDevicePlatform(QString& platform) override;
    bool ListFolder(const QString& folder, std::vector<DeviceFileEntry>& entries) override;
    bool DeleteFile(const QString& path) override;
    bool CreateFolder(const QString& path) override;
    bool RemoveFolder(const QString& path) override;
    bool MoveFile(const QString& from, const QString& to, bool replace) override;
    bool WriteBlocks(uint32_t handle, const std::vector<QByteArray>& blocks) override;

    // The platform name the bridge gave in its greeting.
    QString Platform() const { return platform_; }

protected:
    // The transport: open within waitMs, send a whole frame, receive one whole frame's payload.
    // Close() (also when overridden) must end with BridgeClient::Close().
    virtual bool Open(int waitMs);
    virtual void Close();
    virtual bool Send(const QByteArray& frame, int timeoutMs);
    virtual bool Receive(QByteArray& payload, uint32_t limit, int timeoutMs);
    bool IsOpen() const { return open_; }

private:
    // One request and its reply; `reply` is left after the status. False with LastError() set.
    bool Call(const bridge::Writer& request, QByteArray& storage, bridge::Reader& reply,
              uint32_t limit = bridge::kMaxFrame);
    // Checks a reply head against the request's operation; false drops the connection.
    bool CheckHead(bridge::Op op, bridge::Reader& reply);
    bool Fail(uint32_t error);
    bool Broken(uint32_t error);
    // Why a call that got no whole answer failed: the device went away or sent a malformed frame,
    // the caller's interrupt, or the time-out.
    uint32_t Lost() const;
    bool Simple(bridge::Op op, const QString& path);
    uint32_t OpenFile(const QString& path, uint32_t mode);

    QHostAddress address_;
    quint16 port_;
    int callTimeoutMs_;
    int fd_ = -1;
    bool open_ = false;
    uint32_t failure_ = 0;  // what ended the connection other than a wait: gone, or a malformed frame
    QByteArray inbox_;
    QString platform_;
    uint32_t lastError_ = 0;
};
