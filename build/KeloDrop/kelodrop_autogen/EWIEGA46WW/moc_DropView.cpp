/****************************************************************************
** Meta object code from reading C++ file 'DropView.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../KeloDrop/DropView.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'DropView.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Gives DropView its runtime meta-object: constant tables that describe one bool property, hot,
// and the functions that act on them. An indexed property call enters at qt_metacall, which lets
// QWidget take its own indices first and passes what remains to qt_static_metacall, where it
// becomes a call of hot() or setHot(). Casts by class name climb to QWidget in the same way.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
// One offset and length pair per string, followed by the strings themselves; each array has room
// for the closing NUL, so the 8 letters of "DropView" take 9 chars.
struct qt_meta_stringdata_DropView_t {
    uint offsetsAndSizes[4];
    char stringdata0[9];
    char stringdata1[4];
};
// Offsets count from the start of the struct, so the size of the pair table is added: with a
// 4-byte uint, "hot" lies at 16 + 9 = 25.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_DropView_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_DropView_t qt_meta_stringdata_DropView = {
    {
        QT_MOC_LITERAL(0, 8),  // "DropView"
        QT_MOC_LITERAL(9, 3)   // "hot"
    },
    "DropView",
    "hot"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// The header fills 14 entries, which is why the properties line gives 1 property starting at index
// 14. That row's leading 1 is the string index of "hot".
Q_CONSTINIT static const uint qt_meta_data_DropView[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       0,    0, // methods
       1,   14, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       0,       // signalCount

 // properties: name, type, flags
       1, QMetaType::Bool, 0x00015103, uint(-1), 0,

       0        // eod
};

Q_CONSTINIT const QMetaObject DropView::staticMetaObject = { {
    QMetaObject::SuperData::link<QWidget::staticMetaObject>(),
    qt_meta_stringdata_DropView.offsetsAndSizes,
    qt_meta_data_DropView,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_DropView_t,
        // property 'hot'
        QtPrivate::TypeAndForceComplete<bool, std::true_type>,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<DropView, std::true_type>
    >,
    nullptr
} };

void DropView::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
if (_c == QMetaObject::ReadProperty) {
        auto *_t = static_cast<DropView *>(_o);
        (void)_t;
        // The caller passes the address of the value's storage in _a[0]; a read writes the bool
        // there, a write takes it from there.
        void *_v = _a[0];
        switch (_id) {
        case 0: *reinterpret_cast< bool*>(_v) = _t->hot(); break;
        default: break;
        }
    } else if (_c == QMetaObject::WriteProperty) {
        auto *_t = static_cast<DropView *>(_o);
        (void)_t;
        void *_v = _a[0];
        switch (_id) {
        case 0: _t->setHot(*reinterpret_cast< bool*>(_v)); break;
        default: break;
        }
    } else if (_c == QMetaObject::ResetProperty) {
    } else if (_c == QMetaObject::BindableProperty) {
    }
    (void)_o;
    (void)_id;
    (void)_c;
    (void)_a;
}

const QMetaObject *DropView::metaObject() const
{
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *DropView::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    if (!strcmp(_clname, qt_meta_stringdata_DropView.stringdata0))
        return static_cast<void*>(this);
    return QWidget::qt_metacast(_clname);
}

int DropView::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // QWidget subtracts the indices it owns, and a negative result means it has handled the call.
    // The first index past QWidget's properties comes back as 0, which is hot.
    _id = QWidget::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::ReadProperty || _c == QMetaObject::WriteProperty
            || _c == QMetaObject::ResetProperty || _c == QMetaObject::BindableProperty
            || _c == QMetaObject::RegisterPropertyMetaType) {
        qt_static_metacall(this, _c, _id, _a);
        // Takes off this class's single property, so index 0 becomes -1, handled, and 1 becomes 0
        // for a subclass.
        _id -= 1;
    }
    return _id;
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
