#include "platform/linux/FileManagers.h"

#include <QFileInfo>

#include <algorithm>

// The labels quoted, as the programs show them in Japanese (Debian 12):
// - GNOME Files 43: a "Permissions" row, left untranslated, leading to the
//   owner's 「アクセス」, of which 「作成と削除」 (create and delete files)
//   lets the owner list, open and replace what the folder holds.
// - Dolphin (KIO 5): the tab 「パーミッション」, where the owner's
//   「内容の変更、表示が可能」 does the same.
// - Thunar 4.18: the tab 「アクセス権」, the owner's 「アクセス権(A)」 set to
//   「読込と書込」; for a folder it then asks 「再帰的に変更しますか?」
//   (whether to change what the folder holds too), where 「いいえ(N)」
//   changes the folder alone, which is enough.
// - Nemo 5.6 (its translation comes with cinnamon-l10n): the tab
//   「パーミッション」, the owner's 「フォルダーのアクセス権」 set to
//   「ファイルの作成と削除」.
// - Caja 1.26: the tab 「アクセス権」, the owner's 「フォルダーのアクセス権」
//   set to 「作成と削除」.
// The names: X11 WM_CLASS classes ("Thunar", "Nemo", "Caja" for GTK
// programs, the program name with its first letter raised), the
// accessible application's name, which GTK takes from the program name,
// Wayland application ids and KWin's desktop file names.

namespace platform {

const QList<FileManager> &knownFileManagers()
{
    static const QList<FileManager> managers{
        {QStringLiteral("nautilus"),
         {QStringLiteral("org.gnome.Nautilus"), QStringLiteral("nautilus")},
         QStringLiteral("開いたプロパティで「Permissions」を開き、所有者の「アクセス」を「作成と削除」にしてください。")},
        {QStringLiteral("dolphin"),
         {QStringLiteral("dolphin"), QStringLiteral("org.kde.dolphin")},
         QStringLiteral("開いたプロパティの「パーミッション」で、所有者を「内容の変更、表示が可能」にしてください。")},
        {QStringLiteral("thunar"),
         {QStringLiteral("Thunar"), QStringLiteral("thunar"), QStringLiteral("org.xfce.thunar")},
         QStringLiteral("開いたプロパティの「アクセス権」で、所有者の「アクセス権(A)」を「読込と書込」にしてください。"
                        "「再帰的に変更しますか?」と聞かれたら、「いいえ(N)」でかまいません。")},
        {QStringLiteral("nemo"),
         {QStringLiteral("Nemo"), QStringLiteral("nemo")},
         QStringLiteral("開いたプロパティの「パーミッション」で、所有者の「フォルダーのアクセス権」を"
                        "「ファイルの作成と削除」にしてください。"),
         true},
        {QStringLiteral("caja"),
         {QStringLiteral("Caja"), QStringLiteral("caja")},
         QStringLiteral("開いたプロパティの「アクセス権」で、所有者の「フォルダーのアクセス権」を「作成と削除」にしてください。")},
    };
    return managers;
}

std::optional<FileManager> knownFileManager(const QString &program)
{
    const QList<FileManager> &known = knownFileManagers();
    const auto found = std::find_if(known.begin(), known.end(), [&program](const FileManager &manager) {
        return manager.program.compare(program, Qt::CaseInsensitive) == 0;
    });
    if (found == known.end())
        return std::nullopt;
    return *found;
}

FileManager fileManagerFor(const QString &executable, const QList<DesktopEntry> &entries,
                           const std::function<QString(const QString &program)> &resolve)
{
    const QString program = QFileInfo(executable).fileName();
    FileManager manager = knownFileManager(program).value_or(FileManager{program.toLower(), {}, {}, false});
    const auto add = [&manager](const QString &name) {
        if (!name.isEmpty() && !manager.names.contains(name))
            manager.names.append(name);
    };
    // An unknown file manager goes at least by its program's name, which
    // is what GTK and Qt take for the WM_CLASS and the accessible name.
    add(program);
    const QString path = resolve(executable);
    for (const DesktopEntry &entry : entries) {
        if (path.isEmpty() || resolve(entry.program) != path)
            continue;
        add(entry.id);
        add(entry.startupWMClass);
    }
    return manager;
}

std::optional<FileManager> desktopFileManager(const QStringList &desktops)
{
    // The first desktop named is the one running; the others are what it
    // is compatible with (e.g. "ubuntu:GNOME").
    static const QList<std::pair<QString, QString>> runs{
        {QStringLiteral("XFCE"), QStringLiteral("thunar")},   {QStringLiteral("X-Cinnamon"), QStringLiteral("nemo")},
        {QStringLiteral("MATE"), QStringLiteral("caja")},     {QStringLiteral("KDE"), QStringLiteral("dolphin")},
        {QStringLiteral("GNOME"), QStringLiteral("nautilus")}, {QStringLiteral("GNOME-Classic"), QStringLiteral("nautilus")},
    };
    for (const QString &desktop : desktops) {
        for (const auto &[name, program] : runs) {
            if (desktop.compare(name, Qt::CaseInsensitive) == 0)
                return knownFileManager(program);
        }
    }
    return std::nullopt;
}

QString execProgram(const QString &exec)
{
    QString rest = exec.trimmed();
    // The first word, which may be quoted (and hold spaces then).
    const auto take = [&rest]() {
        QString word;
        if (rest.startsWith(u'"')) {
            const qsizetype end = rest.indexOf(u'"', 1);
            word = rest.mid(1, end < 0 ? -1 : end - 1);
            rest = end < 0 ? QString() : rest.mid(end + 1).trimmed();
        } else {
            const qsizetype end = rest.indexOf(u' ');
            word = rest.left(end);
            rest = end < 0 ? QString() : rest.mid(end + 1).trimmed();
        }
        return word;
    };
    QString program = take();
    if (QFileInfo(program).fileName() == u"env") {
        do
            program = take();
        while (program.contains(u'=') || program.startsWith(u'-'));
    }
    return program;
}

std::optional<DesktopEntry> parseDesktopEntry(const QString &id, const QByteArray &text)
{
    DesktopEntry entry{id, {}, {}};
    bool inEntry = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
        if (key == "Exec")
            entry.program = execProgram(value);
        else if (key == "StartupWMClass")
            entry.startupWMClass = value;
        else if ((key == "Hidden") && value == u"true")
            return std::nullopt;
    }
    if (entry.program.isEmpty())
        return std::nullopt;
    return entry;
}

} // namespace platform
