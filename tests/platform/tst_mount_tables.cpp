// The mount tables read from their text: the mount points of
// /proc/self/mountinfo split on the one blank the kernel writes between
// fields, with its four escapes undone and every other byte kept, and
// those of /etc/fstab split on blanks and tabs as getmntent() splits them.
#include "platform/files/MountTables.h"

#include <QTest>

namespace {

// A line of mountinfo for a mount at `point`, as the kernel writes it
// (`point` already escaped), with `optional` fields before the separator.
QByteArray mountLine(const QByteArray &point, const QByteArray &optional = "shared:7")
{
    // The mount point is the fifth field here, after the mount's number, its parent's, the device
    // numbers and the root inside the file system. mountLine("/mnt/a") gives "40 22 8:17 / /mnt/a
    // rw,nosuid,nodev shared:7 - vfat /dev/sdb1 rw,uid=1000".
    QByteArray line = "40 22 8:17 / " + point + " rw,nosuid,nodev";
    // The blank is added together with the fields. Without them the line must not hold two blanks
    // in a row, which a split on the one blank would read as an empty field.
    if (!optional.isEmpty())
        line += ' ' + optional;
    return line + " - vfat /dev/sdb1 rw,uid=1000\n";
}

} // namespace

// QTest pairs a slot with the one of the same name ending in _data and runs it once for each row
// filled in there.
class TestMountTables : public QObject {
    Q_OBJECT

private slots:
    void mountPoints_data();
    void mountPoints();
    void configuredMountPoints_data();
    void configuredMountPoints();
};

void TestMountTables::mountPoints_data()
{
    QTest::addColumn<QByteArray>("mountInfo");
    QTest::addColumn<QList<QByteArray>>("points");

    const QByteArray root = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    // The points are expected in the order of their lines, root first.
    QTest::newRow("plain") << QByteArray(root + mountLine("/media/me/DISK"))
                           << QList<QByteArray>{"/", "/media/me/DISK"};
    // The braces pass an empty array in place of the default "shared:7", so the "-" follows right
    // after the mount options.
    QTest::newRow("no optional fields") << mountLine("/mnt/a", {}) << QList<QByteArray>{"/mnt/a"};
    QTest::newRow("two optional fields") << mountLine("/mnt/a", "shared:7 master:2") << QList<QByteArray>{"/mnt/a"};
    // Left as they are by the kernel: each is part of the name.
    QTest::newRow("carriage return") << mountLine("/media/me/c\rd") << QList<QByteArray>{"/media/me/c\rd"};
    QTest::newRow("vertical tab") << mountLine("/media/me/c\vd") << QList<QByteArray>{"/media/me/c\vd"};
    QTest::newRow("form feed") << mountLine("/media/me/c\fd") << QList<QByteArray>{"/media/me/c\fd"};
    QTest::newRow("carriage return at the end") << mountLine("/media/me/cd\r") << QList<QByteArray>{"/media/me/cd\r"};
    QTest::newRow("other control characters") << mountLine("/media/me/\x01\x1b\x7f")
                                              << QList<QByteArray>{"/media/me/\x01\x1b\x7f"};
    // If a carriage return counted as a blank, the lone "-" would look like the separator before
    // the file system's type and the name would end at "/media/me/a".
    QTest::newRow("a separator look-alike in the name") << mountLine("/media/me/a\r-\rb")
                                                        << QList<QByteArray>{"/media/me/a\r-\rb"};
    // Escaped by the kernel: undone.
    QTest::newRow("blank") << mountLine("/media/me/My\\040Disk") << QList<QByteArray>{"/media/me/My Disk"};
    QTest::newRow("tab") << mountLine("/media/me/a\\011b") << QList<QByteArray>{"/media/me/a\tb"};
    QTest::newRow("new line") << mountLine("/media/me/a\\012b") << QList<QByteArray>{"/media/me/a\nb"};
    QTest::newRow("backslash") << mountLine("/media/me/a\\134b") << QList<QByteArray>{"/media/me/a\\b"};
    // The text holds \134040. Undone once from the left, \134 becomes a backslash and the digits
    // 040 stay. Undoing the escapes one kind after another could find a \040 that was not in the
    // text and make it a blank.
    QTest::newRow("an escaped backslash before digits") << mountLine("/media/me/\\134040")
                                                        << QList<QByteArray>{"/media/me/\\040"};
    // A backslash that three octal digits don't follow is no escape and stays in the name.
    QTest::newRow("a lone backslash") << mountLine("/media/me/a\\b") << QList<QByteArray>{"/media/me/a\\b"};
    QTest::newRow("UTF-8") << mountLine("/media/me/USBメモリ") << QList<QByteArray>{"/media/me/USBメモリ"};
    // Cutting off the last byte takes the new line away: the last line counts without one.
    QTest::newRow("no new line at the end") << mountLine("/mnt/a").chopped(1) << QList<QByteArray>{"/mnt/a"};
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
    // Four fields end before the mount point, so the line gives no entry at all, not an empty
    // name.
    QTest::newRow("a line too short") << QByteArray("40 22 8:17 /\n") << QList<QByteArray>{};
}

void TestMountTables::mountPoints()
{
    QFETCH(QByteArray, mountInfo);
    QTEST(platform::mountPoints(mountInfo), "points");
}

void TestMountTables::configuredMountPoints_data()
{
    QTest::addColumn<QByteArray>("fileSystems");
    QTest::addColumn<QList<QByteArray>>("points");

    QTest::newRow("blanks") << QByteArray("/dev/sda1 / ext4 defaults 0 1\n") << QList<QByteArray>{"/"};
    // The mount point is the second field. Two tabs or three blanks are one separator: if each
    // counted, the second field here would be empty.
    QTest::newRow("tabs and runs of blanks") << QByteArray("//nas/photos\t\t/mnt/nas   cifs\tnoauto 0 0\n")
                                             << QList<QByteArray>{"/mnt/nas"};
    // Blanks before the first field are skipped. Otherwise /dev/sdb1 would move to second place
    // and be taken for the mount point.
    QTest::newRow("leading blanks") << QByteArray("  \t/dev/sdb1 /mnt/b vfat noauto 0 0\n") << QList<QByteArray>{"/mnt/b"};
    // The "#" stands alone as a first field, so a reader that didn't know comments would list
    // /dev/sdb1.
    QTest::newRow("comment") << QByteArray("# /dev/sdb1 /mnt/b vfat\n") << QList<QByteArray>{};
    // The second field is the word "none", not a path: nothing is listed.
    QTest::newRow("swap") << QByteArray("/dev/sda2 none swap sw 0 0\n") << QList<QByteArray>{};
    // Cutting the name at the carriage return would give "/mnt/c", another folder.
    QTest::newRow("carriage return in the name") << QByteArray("/dev/sdc1 /mnt/c\rd vfat noauto 0 0\n")
                                                 << QList<QByteArray>{"/mnt/c\rd"};
    QTest::newRow("form feed in the name") << QByteArray("/dev/sdc1 /mnt/c\fd vfat noauto 0 0\n")
                                           << QList<QByteArray>{"/mnt/c\fd"};
    QTest::newRow("escaped blank") << QByteArray("/dev/sdc1 /mnt/My\\040Disk vfat noauto 0 0\n")
                                   << QList<QByteArray>{"/mnt/My Disk"};
}

void TestMountTables::configuredMountPoints()
{
    QFETCH(QByteArray, fileSystems);
    QTEST(platform::configuredMountPoints(fileSystems), "points");
}

QTEST_APPLESS_MAIN(TestMountTables)
#include "tst_mount_tables.moc"
