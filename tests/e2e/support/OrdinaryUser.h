#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace e2e {

// An ordinary user of the test machine (root lists every folder), with a
// runtime directory (mode 700, its own) and a session bus of its own, whose
// D-Bus activated services are only `services` (file name → contents):
// one file manager, say, as in a session that offers one. Needs root; made
// where missing (scripts/ensure-user) and kept for later runs. Every process of the
// user that is still running when this ends is ended. Its default for
// folders (what xdg-open opens them in) is the desktop file
// `folderHandler`, in settings of its own (XDG_CONFIG_HOME): with several
// file managers installed, the system's default may be none of the
// session's.
class OrdinaryUser {
public:
    OrdinaryUser(const QString &name, const QList<std::pair<QString, QByteArray>> &services,
                 const QString &folderHandler = QStringLiteral("org.gnome.Nautilus.desktop"));
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    // Empty when the user or its bus could not be made; what went wrong.
    QString failure() const { return m_failure; }
    QString name() const { return m_name; }
    uint uid() const { return m_uid; }
    QString home() const { return m_home; }
    QString runtime() const { return m_runtime; }

    // `program` with `arguments` as that user (setpriv), in Japanese, on the
    // test display and the user's own bus.
    QString program() const { return QStringLiteral("setpriv"); }
    QStringList arguments(const QString &program, const QStringList &arguments) const;

    // Runs `command` as the user and waits; true on status 0.
    bool run(const QString &program, const QStringList &arguments) const;

    // Every process of the user running now.
    QList<qint64> processes() const;

private:
    QString m_name;
    uint m_uid = 0;
    uint m_gid = 0;
    QString m_home;
    QTemporaryDir m_dir;
    QString m_runtime;
    QString m_config;
    qint64 m_busPid = 0;
    QString m_failure;
};

} // namespace e2e
