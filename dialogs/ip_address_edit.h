#pragma once
// A four-field IPv4 address entry: typing three digits or a dot moves on to the next field,
// Backspace in an empty field moves back.

#include <QWidget>

#include <array>
#include <cstdint>

class QLineEdit;

class IpAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    // True when every one of the four fields holds a number from 0 to 255 (the fields let a user
    // type 256 to 999 on the way to a correction).
    bool IsValid() const;
    // The address, first field in the most significant byte; meaningful when IsValid().
    uint32_t Address() const;
    void SetAddress(uint32_t address);
    void Clear();
    QLineEdit* Field(int index) const { return fields_.at(static_cast<size_t>(index)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusField(int index);
    std::array<QLineEdit*, 4> fields_{};
};
