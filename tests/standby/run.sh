#!/usr/bin/env bash
# The batch program on a real hot standby against its primary: a primary and a
# streaming standby of their own (scripts/pg-standby.sh), the demo loaded on the
# primary and replayed by the standby, then a table of filters run on the
# primary, on the standby and on the primary in a read-only session. Every run
# must give the same exit status and the same message; a CSV the same bytes, a
# PDF the same text (the emission time aside).
#   run.sh CONSUMO_RELATORIO
set -euo pipefail
program=$(realpath "${1:?path of consumo-relatorio}")
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d /tmp/consumo-standby.XXXXXX)
out=$(mktemp -d /tmp/consumo-standby-out.XXXXXX)
cleanup() { "$root/scripts/pg-standby.sh" stop "$dir"; rm -rf "$dir" "$out"; }
trap cleanup EXIT
eval "$("$root/scripts/pg-standby.sh" start "$dir")"
"$root/erp/load.sh" consumo_standby --fresh --demo 1
"$root/scripts/pg-standby.sh" wait "$dir"

db=consumo_standby
first=$(date +01/%m/%Y)
last=$(date +%d/%m/%Y)
period="--data-inicial $first --data-final $last"
export LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
unset LC_ALL

# One case a line: name | output extension | options
cases=$(cat <<CASES
everything | csv | $period
by cost object, details | csv | $period --resumo objeto-custo --detalhes
a cost object with descendants | csv | $period --objeto-custo 1
a cost object alone | csv | $period --objeto-custo 1 --sem-objetos-filhos
repeated codes, last purchase | csv | $period --objeto-custo 2,3,2 --valor ultima-compra
a list by cost object | pdf | $period --objeto-custo 1,5443 --resumo objeto-custo
everything at last purchase | pdf | $period --valor ultima-compra
an unknown code | csv | $period --objeto-custo 1,999999
a code that is no number | csv | $period --objeto-custo 1,1x
CASES
)

failures=0
while IFS='|' read -r name ext options; do
  name=$(echo "$name" | xargs)
  ext=$(echo "$ext" | xargs)
  results=()
  for where in primary standby readonly; do
    case $where in
      primary) conn="$CONSUMO_PRIMARY dbname=$db" ;;
      standby) conn="$CONSUMO_STANDBY dbname=$db" ;;
      readonly) conn="$CONSUMO_PRIMARY dbname=$db options='-c default_transaction_read_only=on'" ;;
    esac
    file="$out/$where.$ext"
    rm -f "$file"
    status=0
    # shellcheck disable=SC2086  # the options are meant to split
    "$program" --conexao "$conn" $options --saida "$file" 2>"$out/$where.err" || status=$?
    if [ "$ext" = pdf ] && [ -f "$file" ]; then
      # The emission time is the only text that may change between two runs.
      pdftotext -layout "$file" - | sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}#<emissão>#g' >"$file.txt"
      file="$file.txt"
    fi
    sum=$([ -f "$file" ] && sha256sum <"$file" | cut -d' ' -f1 || echo none)
    results+=("$status $sum $(sha256sum <"$out/$where.err" | cut -d' ' -f1)")
    [ "$status" -eq 0 ] || echo "  $where: exit $status: $(cat "$out/$where.err")"
  done
  if [ "${results[0]}" = "${results[1]}" ] && [ "${results[0]}" = "${results[2]}" ]; then
    echo "PASS: $name"
  else
    echo "FAIL: $name: primary ${results[0]}, standby ${results[1]}, read-only ${results[2]}"
    failures=$((failures + 1))
  fi
done <<<"$cases"

# The runs above must have had rows and refusals, or they compared nothing.
"$program" --conexao "$CONSUMO_STANDBY dbname=$db" $period --saida "$out/rows.csv"
[ "$(wc -l <"$out/rows.csv")" -gt 10 ] || { echo "FAIL: the standby's report has no rows"; failures=$((failures + 1)); }
status=0
"$program" --conexao "$CONSUMO_STANDBY dbname=$db" $period --objeto-custo 999999 --saida "$out/x.csv" 2>/dev/null || status=$?
[ "$status" -eq 2 ] || { echo "FAIL: an unknown code on the standby exits $status, not 2"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
