/*
 * Gives a connection its own result engine, from its store engine.
 */
#include "data/ResultEngine.h"

#include "data/Connection.h"
#include "data/StoreEngine.h"

std::unique_ptr<ResultEngine> ResultEngine::of(Connection &connection) { return connection.engine()->reader(); }
