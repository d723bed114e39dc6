// Keyed values in the per-user XML files (MRUFile.xml, FormPosn.xml,
// MRUFolders.xml). A key is a path of names joined by "/" such as
// "Data/frmMain/L-T-W-H"; each name is one level of the tree, so a key has
// ordered children (the recent-file lists rely on that order). Names are kept
// in a "name" attribute, so any text can be a name (blanks, leading digits).
//
// File layout:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <OrbalyxStore version="1">
//     <key name="Data">
//       <key name="frmMain">
//         <key name="L-T-W-H" value="120,80,9000,6000"/>
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class XmlStore {
public:
    XmlStore();
    // Loads the file (see Load).
    explicit XmlStore(const QString& path);
    ~XmlStore();
    XmlStore(XmlStore&&) noexcept;
    XmlStore& operator=(XmlStore&&) noexcept;

    // The per-user folder ($XDG_DATA_HOME/orbalyx) joined with a file name.
    static QString UserFile(const QString& fileName);

    // A missing file gives an empty store; a file that is not a store of ours
    // (unreadable or malformed) throws FileError. The path is kept for Save().
    void Load(const QString& path);
    // Writes the whole store atomically to the loaded path (or the given one,
    // which then becomes the store's path).
    void Save();
    void Save(const QString& path);
    const QString& path() const { return path_; }

    // The value of the key, or def when the key or its value is absent.
    QString GetValue(const QString& key, const QString& def = QString()) const;
    // Creates the key (and its parents) when missing.
    void SetValue(const QString& key, const QString& value);
    bool Exists(const QString& key) const;
    // Removes the key with everything beneath it; false when it was absent.
    bool Remove(const QString& key);
    // Names of the key's children in document order (empty key: top level).
    QStringList Children(const QString& key) const;
    void Clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    QString path_;
};
