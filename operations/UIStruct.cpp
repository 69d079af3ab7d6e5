/*
 * Adds each record to Qt's runtime type table, which Q_DECLARE_METATYPE alone does not fill, so it
 * must run before anything looks a record up by name.
 */
#include "UIStruct.h"

void UIStruct::registerTypes()
{
    // The names are the record names themselves: a receiver checks a
    // payload's type by them.
    qRegisterMetaType<UIStruct_device>("UIStruct_device");
    // Qt declares a QList of a declared type by itself, hence no Q_DECLARE_METATYPE for it.
    qRegisterMetaType<QList<UIStruct_device>>("QList<UIStruct_device>");
    qRegisterMetaType<UIStruct_status>("UIStruct_status");
    qRegisterMetaType<UIStruct_scanSettings>("UIStruct_scanSettings");
    // Its arrays make each copy carry at least 128 + 4096 + 256 = 4480 bytes, however short the
    // texts.
    qRegisterMetaType<UIStruct_ScanPara>("UIStruct_ScanPara");
    qRegisterMetaType<UIStruct_copySettings>("UIStruct_copySettings");
    qRegisterMetaType<UIStruct_wifi>("UIStruct_wifi");
    qRegisterMetaType<UIStruct_softap>("UIStruct_softap");
    qRegisterMetaType<UIStruct_ipv4>("UIStruct_ipv4");
    // The nested wifi and ipv4 records are copied as members; their own registrations matter when
    // they travel alone.
    qRegisterMetaType<UIStruct_net>("UIStruct_net");
    qRegisterMetaType<UIStruct_commonSettings>("UIStruct_commonSettings");
    qRegisterMetaType<UIStruct_savetime>("UIStruct_savetime");
    qRegisterMetaType<UIStruct_password>("UIStruct_password");
    qRegisterMetaType<UIStruct_changeip>("UIStruct_changeip");
    qRegisterMetaType<UIStruct_autochangeip_settings>("UIStruct_autochangeip_settings");
    qRegisterMetaType<UIStruct_advanced_settings>("UIStruct_advanced_settings");
    qRegisterMetaType<UIStruct_printtestpage>("UIStruct_printtestpage");
    qRegisterMetaType<UIStruct_pdf>("UIStruct_pdf");
    qRegisterMetaType<UIStruct_image>("UIStruct_image");
}
