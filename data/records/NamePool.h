#pragma once

#include <QByteArray>
#include <QCollatorSortKey>
#include <QString>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

// The distinct values of a field that many records share (categories, addressees), each kept
// once with its collation key, so records hold a small id and sorting or filtering works on
// a few dozen names instead of a million strings.
class NamePool final {
public:
    NamePool();

    quint32 intern(QByteArrayView utf8);

    QByteArrayView utf8(quint32 id) const { return m_utf8[id]; }
    QString text(quint32 id) const { return QString::fromUtf8(m_utf8[id]); }
    quint32 size() const { return quint32(m_utf8.size()); }
    // Every name by id; a copy shares the bytes, so another thread can read it while the pool
    // grows.
    const std::vector<QByteArray>& names() const { return m_utf8; }

    // Order of two names in the program's collation (case-sensitive).
    int compare(quint32 a, quint32 b) const;

    // Ranks that sort the names: equal ranks for names the collation holds equal.
    std::vector<quint32> ranks() const;

private:
    const QCollatorSortKey& key(quint32 id) const;

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    QCollator m_collator;
    std::vector<QByteArray> m_utf8;
    mutable std::vector<std::optional<QCollatorSortKey>> m_keys; // made when first needed
    std::unordered_map<std::string_view, quint32, Hash, std::equal_to<>> m_ids;
};
