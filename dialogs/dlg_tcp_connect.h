#pragma once
// "TCP/IP Connect": the device's address and password for a connection over the network.

#include <QDialog>

#include <cstdint>

class RemoteDeviceGroup;

class CDlgTcpConnect : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTcpConnect(QWidget* parent = nullptr);

    RemoteDeviceGroup* Remote() const { return remote_; }
    uint32_t Address() const;
    QString Password() const;

    void accept() override;

private:
    RemoteDeviceGroup* remote_ = nullptr;
};
