#include "db/QueryKill.h"

#include <mysql.h>

namespace orvek {

unsigned long ConnectionThreadId(const CDataBase &db)
{
    return db.handle() ? mysql_thread_id(db.handle()) : 0;
}

bool KillRunningQuery(const CDataBase &login, const QString &server, unsigned long threadId)
{
    if (threadId == 0)
        return false;
    CDataBase killer;
    killer.CopyParameters(login);
    // A thread id means something only on the server that gave it.
    if (!server.isEmpty())
        killer.UseOnlyServer(server);
    killer.SetTimeouts(2, 2); // a server that does not answer soon gets its link cut instead
    if (killer.Connect() != 0)
        return false;
    const QByteArray sql = "KILL QUERY " + QByteArray::number(qulonglong(threadId));
    const bool sent = mysql_real_query(killer.handle(), sql.constData(), static_cast<unsigned long>(sql.size())) == 0;
    killer.Disconnect();
    return sent;
}

} // namespace orvek
