/*
 * Registers itself as the document's load host for its lifetime and turns each Wake into a queued
 * RunLoadCalls on its own thread.
 */
#include "windows/frame/WindowLoads.h"

#include "browser/PxQueueDoc.h"

CWindowLoads::CWindowLoads(CPxQueueDoc& document, QObject* parent) : QObject(parent), m_document(document)
{
    m_document.SetLoadHost(this);
}

CWindowLoads::~CWindowLoads()
{
    m_document.SetLoadHost(nullptr);
}

void CWindowLoads::Wake()
{
    // With this object as context, Qt drops calls still queued when it is destroyed.
    QMetaObject::invokeMethod(this, [this] { m_document.RunLoadCalls(); }, Qt::QueuedConnection);
}
