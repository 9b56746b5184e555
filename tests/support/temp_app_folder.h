#pragma once
// A program folder of the test's own: AppFolder() and the user's configuration folder point into a
// temporary folder for as long as the object lives.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempAppFolder {
public:
    // copyData: start from the built program folder's data (Language, DevSkin, ...).
    explicit TempAppFolder(bool copyData = false);
    ~TempAppFolder();
    TempAppFolder(const TempAppFolder&) = delete;
    TempAppFolder& operator=(const TempAppFolder&) = delete;

    QString Path() const { return folder_; }  // with a trailing "/"
    QString File(const QString& relative) const { return folder_ + relative; }
    void Write(const QString& relative, const QByteArray& bytes) const;
    QByteArray Read(const QString& relative) const;

private:
    QTemporaryDir dir_;
    QString folder_;
    QByteArray previousConfigHome_;
};

// The built program folder (the program, its helpers and data folders), with a trailing "/".
QString BuiltProgramFolder();

// Gives this test process a camera block of its own (ORVANTA_CAMERA_BLOCK), so that test runs
// never share the block with each other or with a running Orvanta; returns its name.
QString UseTestCameraBlock();

// Profile text as the program writes it: UTF-16LE, no byte-order mark.
QByteArray Utf16(const QString& text);
// Copies a folder tree.
bool CopyTree(const QString& from, const QString& to);
