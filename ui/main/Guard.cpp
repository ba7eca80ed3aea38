/*
 * Finishing error text: "Disk full" gains a full stop, "Done!" stays unchanged.
 */
#include "ui/main/Guard.h"

QString errorBoxText(QString text)
{
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    return text;
}
