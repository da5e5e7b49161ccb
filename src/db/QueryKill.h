#pragma once

#include "db/CDataBase.h"

namespace orvek {

// The server's id of an open connection; 0 when not connected. Call on the thread that
// uses the connection.
unsigned long ConnectionThreadId(const CDataBase &db);

// Ends the statement that server `server` (an entry of Host; empty: the first of the list
// that answers) runs for connection `threadId` (KILL QUERY), sent from a connection of its
// own with the login of `login`; the connection stays open. False when it could not be sent
// (no id, no connection, refused). Safe on any thread while nothing changes `login`.
bool KillRunningQuery(const CDataBase &login, const QString &server, unsigned long threadId);

} // namespace orvek
