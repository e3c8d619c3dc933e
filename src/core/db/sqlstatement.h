#pragma once

#include <QString>
#include <QVariantList>

namespace Sql {

// A statement with its values, for running several in one exchange.
struct Statement
{
    QString text;
    QVariantList values;
};

} // namespace Sql
