// How one device is kept in the project file: the "Element" node with its memories, links,
// objects and extra values, the small XML toolkit the project file uses, and the reversible
// coding of device passwords.
#pragma once

#include <QString>
#include <cstdint>
#include <pugixml.hpp>

class TZRF8Element;

// ---- XML toolkit ----
pugi::xml_node XmlAddChild(pugi::xml_node parent, const char *name, const QString &text = QString());
pugi::xml_attribute XmlSetAttr(pugi::xml_node node, const char *name, const QString &value);
pugi::xml_attribute XmlSetAttrInt(pugi::xml_node node, const char *name, int64_t value, bool asHex);
pugi::xml_attribute XmlSetAttrBool(pugi::xml_node node, const char *name, bool value);
pugi::xml_attribute XmlSetAttrDateTime(pugi::xml_node node, const char *name, double value, bool asText);
// The first child of that name and its text; a null node when there is none.
pugi::xml_node XmlChildText(pugi::xml_node node, const char *name, QString &text);
// The next following sibling of the same name and its text; a null node at the end.
pugi::xml_node XmlNextSiblingText(pugi::xml_node node, QString &text);
QString XmlReadStr(pugi::xml_node node, const char *name, const QString &def);
// An empty name reads the node's own text. "#" counts as "$"; "$" means hex; otherwise
// decimal, and hex when decimal fails.
int32_t XmlReadInt(pugi::xml_node node, const char *name, int32_t def);
// As XmlReadInt, but a text without a prefix is hex.
int32_t XmlReadHex(pugi::xml_node node, const char *name, int32_t def);
// A device ID text as QString::trimmed().toUInt(&ok, 16) reads it, the written form without
// a temporary.
uint XmlHexID(const char *text, bool &ok);
bool XmlReadBool(pugi::xml_node node, const char *name, bool def);
double XmlReadDateTime(pugi::xml_node node, const char *name, double def);

// ---- Password coding ----
// Codes (decode false) or decodes a password text. The running-key constants come from the
// radio key file; without them ok is false and the result empty (a coded empty password still
// decodes, with ok true: its header says so). Decoding text that is not a coded password gives
// the empty text with ok true.
QString XmlPassCoding(const QString &text, bool decode, bool *ok = nullptr);

// How the passwords of a file decoded.
enum class TXmlPassRead {
    Ok,       // decoded, or nothing to decode
    NoKey,    // a password is there, but without the key file it cannot be read: it is lost
    WrongKey, // padding decoded to other than blanks: the key file's constants are not the
              // ones the file was coded with, and the decoded text is garbage
};
// Decodes like XmlPassCoding and tells how it went.
QString XmlPassDecode(const QString &text, TXmlPassRead &state);
// Keeps the graver of two states in into (NoKey over WrongKey over Ok).
void XmlMergePassRead(TXmlPassRead &into, TXmlPassRead state);

// ---- Element records ----
// Writes the element as an "Element" child of parent; a null node when nothing (or not all)
// could be written. A device password that cannot be coded (no key file) fails the element,
// so a project is never saved without its passwords.
pugi::xml_node XmlWriteElement(pugi::xml_node parent, TZRF8Element *element, int32_t format = 4);
// Reads an "Element" node into an element created from the catalogue; 1 when done, else the
// negative step code reached (-1 for no node or element).
int32_t XmlReadElement(pugi::xml_node node, TZRF8Element *element, int32_t format = 4);
// True when the last XmlReadElement of this thread met a password it could not decode for want
// of the key file.
bool XmlLastReadLostPassword();
// How the passwords of the last XmlReadElement of this thread decoded.
TXmlPassRead XmlLastReadPasswords();
