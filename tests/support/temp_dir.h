#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::test {

// A fixture with a fresh folder that is removed after the test.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_dir.isValid()) << "cannot create a temporary folder"; }

    QString tempPath() const { return _dir.path(); }
    QString tempFile(const QString& name) const { return QDir(_dir.path()).filePath(name); }

private:
    QTemporaryDir _dir;
};

// Runs from another working directory while it lives, and back from the one it found.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const QString& path) : _before(QDir::currentPath()) {
        EXPECT_TRUE(QDir::setCurrent(path)) << "cannot run from " << path.toStdString();
    }
    ~WorkingDirectory() { QDir::setCurrent(_before); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    QString _before;
};

} // namespace quorvel::test
