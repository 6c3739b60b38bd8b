#!/usr/bin/env bash
# The shared library exports the API and nothing else: every defined dynamic symbol is a
# name of the clarid namespace (functions, data, and the typeinfo, vtables and thunks of
# its classes), none of Boost, OpenSSL, expat or the standard library's templates, and of
# the internal namespaces (`*_internal`) only what the program itself calls.
# Usage: exported_symbols_test.sh LIBRARY
set -uo pipefail
library=$1
source "$(dirname "$0")/common.sh"

# Names the C++ runtime would need from us, outside the clarid namespace, with the reason
# for each. None so far: no exception and no standard type crosses the library's edge by
# identity (type_info compares by name), so the library keeps all of its own copies.
runtime_needs=()

# Internal names that the program (clarid itself, linked against this library) calls:
# its configuration store reads and writes its file through them, and every command
# words a system's reason by the same rule.
program_needs=(
  'clarid::core_internal::CleanPath'
  'clarid::core_internal::SystemErrorText'
  'clarid::core_internal::SystemReason'
  'clarid::core_internal::FdSource'
)

mapfile -t symbols < <(nm -D --defined-only "$library" | awk '{print $3}')
((${#symbols[@]} > 0)) || { echo "FAIL: $library exports no symbol (or nm failed)"; exit 1; }

# In the clarid namespace: a nested name below clarid (const members too), or the
# typeinfo, its name, the vtable, the VTT, a thunk or a guard variable of one.
in_clarid='^_Z(TI|TS|TV|TT|GV|Th[n0-9]+_|Tv[n0-9_]+)?NK?6clarid'
outside=()
internal=()
for symbol in "${symbols[@]}"; do
  if [[ ! $symbol =~ $in_clarid ]]; then
    outside+=("$symbol")
    continue
  fi
  readable=$(c++filt "$symbol")
  [[ $readable == *_internal::* ]] || continue
  allowed=0
  for name in "${program_needs[@]}"; do
    [[ $readable == *"$name"[\(:[]* || $readable == *"$name" ]] && allowed=1
  done
  ((allowed)) || internal+=("$readable")
done

unexpected=()
for symbol in "${outside[@]}"; do
  readable=$(c++filt "$symbol")
  listed=0
  for name in "${runtime_needs[@]}"; do
    [[ $readable == "$name" ]] && listed=1
  done
  ((listed)) || unexpected+=("$readable")
done
if ((${#unexpected[@]} > 0)); then
  fail "${#unexpected[@]} exported symbols outside the clarid namespace, for example:"
  printf '  %s\n' "${unexpected[@]:0:10}"
fi
if ((${#internal[@]} > 0)); then
  fail "${#internal[@]} exported internal symbols that the program does not need, for example:"
  printf '  %s\n' "${internal[@]:0:10}"
fi

# The API itself is there: a few names every user calls, and the typeinfo that
# As<T>() and catch-all code compare error records against.
readable_all=$(printf '%s\n' "${symbols[@]}" | c++filt)
for name in 'clarid::NewClient(' 'clarid::ParseURLReference(' 'clarid::ErrEOF()' \
    'clarid::client::message::Client::CreateMessage(' 'typeinfo for clarid::ErrorInfoBase'; do
  grep -q -F -- "$name" <<<"$readable_all" || fail "$name is not exported"
done

((failures == 0)) || exit 1
echo "exported symbols: ${#symbols[@]}, all in the clarid namespace"
