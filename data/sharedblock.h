// Many strings cut from one block of text. Each piece is an ordinary
// QString (or QByteArray) that holds a reference to the block instead of an
// allocation of its own, so a table of tens of thousands of short strings
// costs one allocation, and the block is freed with its last piece. Every
// piece is followed by a NUL in the block, as Qt's own strings are, so
// utf16() and constData() stay terminated.
//
// Writing a piece makes a copy of it first, as with any shared string; only
// a piece that outlived all the others may grow in place, over text nobody
// holds any more.
#pragma once

#include "hugepages.h"
#include "prefault.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <type_traits>

template <typename Str>
class SharedBlock {
public:
    using Unit = std::conditional_t<std::is_same_v<Str, QString>, char16_t, char>;

    SharedBlock() = default;
    // Room for `units` units, the pieces' NULs included.
    explicit SharedBlock(qsizetype units)
        : m_block(fresh(units))
    {
        m_base = m_block.data_ptr().data();
        prefault(m_base, size_t(units) * sizeof(Unit));
    }
    // The block is `text` itself, which the pieces then overwrite in part
    // (each piece's NUL goes where its end is).
    explicit SharedBlock(Str &&text)
        : m_block(std::move(text))
    {
        m_block.detach();
        m_base = m_block.data_ptr().data();
    }

    Unit *data() const { return m_base; }
    qsizetype size() const { return m_block.size(); }

    // The `size` units at `at`, ended by a NUL written at at + size, which
    // may be the unit just past the block (Qt keeps room for it).
    Str piece(qsizetype at, qsizetype size) const
    {
        Q_ASSERT(at >= 0 && size >= 0 && at + size <= m_block.size());
        if (size == 0) {
            // Empty but not null, as a copy of an empty view would be, and
            // holding nothing of the block.
            if constexpr (std::is_same_v<Str, QString>)
                return QString(reinterpret_cast<const QChar *>(m_base + at), 0);
            else
                return QByteArray(m_base + at, 0);
        }
        m_base[at + size] = Unit(0);
        auto *header = const_cast<Str &>(m_block).data_ptr().d_ptr();
        header->ref();
        return Str(typename Str::DataPointer(header, m_base + at, size));
    }

private:
    static Str fresh(qsizetype units)
    {
        if constexpr (std::is_same_v<Str, QString>)
            return hugeString(units);
        else
            return hugeBytes(units);
    }

    Str m_block;
    Unit *m_base = nullptr;
};

using TextBlock = SharedBlock<QString>;
using ByteBlock = SharedBlock<QByteArray>;
