#include "cancel_scope.h"

#include "comwire.h"

namespace {

bool Innermost(const CancelScopeStack& stack, const CancelScope* scope) {
  return stack.refused == 0 && stack.depth > 0 && stack.scopes[stack.depth - 1] == scope;
}

}  // namespace

CancelScope::CancelScope(Session& session) : session_(session), start_(session.CancelCount) {
  CancelScopeStack& stack = session_.Scopes;
  // Once a scope was refused the later ones are too: the refused ones stay
  // the innermost until they end.
  if (stack.refused != 0 || stack.depth == kCancelScopeDepth) {
    refused_ = true;
    ++stack.refused;
    return;
  }
  stack.scopes[stack.depth++] = this;
}

CancelScope::~CancelScope() {
  CancelScopeStack& stack = session_.Scopes;
  if (refused_) {
    --stack.refused;
    return;
  }
  for (uint8_t i = stack.depth; i > 0; --i) {
    if (stack.scopes[i - 1] != this) continue;
    for (uint8_t j = i; j < stack.depth; ++j) stack.scopes[j - 1] = stack.scopes[j];
    stack.scopes[--stack.depth] = nullptr;
    return;
  }
}

bool CancelScope::Cancelled() const { return refused_ || session_.CancelCount != start_; }

void CancelScope::CancelWait() const {
  if (refused_) return;  // its waits end as they begin
  if (Innermost(session_.Scopes, this)) {
    VatroBT_CmdCancel();
  } else {
    cancel_due_ = true;
  }
}

bool Session::ScopesRunning() const { return Scopes.depth != 0 || Scopes.refused != 0; }

void Session::EndRunningOperation() {
  ++CancelCount;
  if (ScopesRunning()) VatroBT_CmdCancel();
  SetBusy(false);
  gComClose();
  PortClosed();
}

void Session::EndDueWaits() {
  if (Scopes.refused != 0) {
    VatroBT_CmdCancel();  // the innermost scope was refused: it waits for nothing
    return;
  }
  if (Scopes.depth == 0) return;
  const CancelScope* scope = Scopes.scopes[Scopes.depth - 1];
  if (scope->Cancelled() || scope->cancel_due_) {
    scope->cancel_due_ = false;
    VatroBT_CmdCancel();
  }
}
