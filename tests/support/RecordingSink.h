#pragma once

#include "platform/IMessageSink.h"

#include <QStringList>

// A message sink that keeps every message shown, in order.
class RecordingSink : public IMessageSink
{
public:
    void ShowMessage(const QString& text) override { messages << text; }
    QStringList messages;
};
