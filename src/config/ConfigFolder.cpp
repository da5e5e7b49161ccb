/*
 * Picks the folder that holds the program's settings and creates it when asked.
 * ConfigFolderOfThisProgram collects the option, the program's location and the environment, and
 * ChooseConfigFolder decides from these. Choosing creates nothing: EnsureConfigFolder is a
 * separate call.
 */
#include "config/ConfigFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvek {

namespace {

const QString kFolderName = QStringLiteral("orvek-viewer");

QString userConfigFolder(const QString &xdgConfigHome, const QString &home)
{
    // Relative values of XDG_CONFIG_HOME are invalid and ignored.
    const QString base = !xdgConfigHome.isEmpty() && QDir::isAbsolutePath(xdgConfigHome)
        ? xdgConfigHome
        : QDir(home).filePath(QStringLiteral(".config"));
    return QDir::cleanPath(QDir(base).filePath(kFolderName));
}

} // namespace

bool IsSameFolder(const QString &a, const QString &b)
{
    // The canonical path of a missing folder is empty, so without the test for empty two missing
    // folders would count as the same.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

QString ChooseConfigFolder(const ConfigFolderInputs &inputs)
{
    // A relative option is resolved against the current directory here; a later change of
    // directory does not move the result.
    if (!inputs.configDirOption.isEmpty())
        return QDir(inputs.configDirOption).absolutePath();
    if (IsSameFolder(inputs.executableFolder, inputs.packageBinFolder))
        return userConfigFolder(inputs.xdgConfigHome, inputs.home);
    return QDir(inputs.executableFolder).absolutePath();
}

QString PackageBinFolder()
{
    return QStringLiteral(ORVEK_PACKAGE_BIN_DIR);
}

QString ConfigFolderOfThisProgram(const QString &configDirOption)
{
    return ChooseConfigFolder({configDirOption, QCoreApplication::applicationDirPath(),
                               PackageBinFolder(), qEnvironmentVariable("XDG_CONFIG_HOME"),
                               QDir::homePath()});
}

bool EnsureConfigFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QFileInfo info(folder);
    // The owner-only permissions go to the last folder; missing parents get the default ones.
    return QDir().mkpath(info.absolutePath())
        && QDir().mkdir(info.absoluteFilePath(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace orvek
