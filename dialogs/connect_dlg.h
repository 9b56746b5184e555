#pragma once
// "Connect Options": the USB link or TCP/IP, the device's address and password, and the
// connection method the connect command uses from now on.

#include <QDialog>

#include <cstdint>

class QComboBox;
class QRadioButton;
class RemoteDeviceGroup;

class CConnectDlg : public QDialog {
    Q_OBJECT
public:
    enum Method { ActiveSync = 0, TcpIp = 1 };

    explicit CConnectDlg(QWidget* parent = nullptr);

    Method ChosenMethod() const;
    uint32_t Address() const;
    QString Password() const;
    RemoteDeviceGroup* Remote() const { return remote_; }
    QRadioButton* MethodButton(Method method) const { return method == TcpIp ? tcp_ : activeSync_; }
    QComboBox* DefaultConnList() const { return defaultConn_; }

    void accept() override;

private:
    void UpdateRemoteEnabled();

    QRadioButton* activeSync_ = nullptr;
    QRadioButton* tcp_ = nullptr;
    RemoteDeviceGroup* remote_ = nullptr;
    QComboBox* defaultConn_ = nullptr;
};
