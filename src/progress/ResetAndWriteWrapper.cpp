#include "progress/ResetAndWriteWrapper.h"

#include "progress/DataManager.h"

namespace crisp {

void ResetAndWriteWrapper::ResetAndWrite() { DataManager::ResetAndWrite(); }

}  // namespace crisp
