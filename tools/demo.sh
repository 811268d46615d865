#!/usr/bin/env bash
# Demo of the intake: analyser-sim plays the Hitachi 902 on a pseudo-terminal, Zelvan
# receives, answers and stores each message in Buffer.mdb of a program folder, Velmar takes
# the messages over, decodes them and stores the results in Zirevor902.mdb, and what was
# stored is shown with the sqlite3 shell.
#
#   tools/demo.sh [BUILD_DIR] [PROGRAM_FOLDER] [MESSAGES] [CONTROLS] [ASTM_MESSAGES]
#   defaults:      build       ./run            5          6          3
# With Velmar a second analyser plays beside the Hitachi 902: analyser 2, speaking ASTM
# (E1381 frames, E1394 records) on a pseudo-terminal of its own, with ASTM_MESSAGES
# messages (0: none, and analyser 2 is removed from the folder).
# The control samples (levels 1 and 2 in turn, the third run beyond 3 SD) are charted in
# Velmar under "Podešavanje" > "Kontrola kvaliteta", and the rejection is shown in its
# main window until acknowledged. Channels 1 and 3 have critical limits (sample 1's results
# wait for an acknowledgement), channels 2 and 4 delta limits; sample 2 is the demo patient
# Jelena Marković with earlier days in the archive, so that her channel 2 is marked "D"
# beside its previous value; her cumulative report is written as a PDF into the folder.
#
# Needs the targets Zelvan, analyser-sim and velmar-folder built in BUILD_DIR, and sqlite3
# (velmar-print for the cumulative report).
# Under Xvfb Velmar is closed at the end, which moves the day into Arhiva.mdb; the archive
# viewer Arhiva (when built) is laid out beside Velmar to browse it.
# Velmar (a window program) runs when it is built and there is a display, or Xvfb
# (xvfb-run) to give it one; on a desktop its window stays open until you close it.
# Otherwise Zelvan runs alone and the rows of Buffer.mdb are shown.
# Everything it starts is stopped when it ends.
set -euo pipefail

build=${1:-build}
folder=${2:-run}
count=${3:-5}
controls=${4:-6}
astm=${5:-3}
bin="$build/bin"

for program in Zelvan analyser-sim velmar-folder; do
  if [[ ! -x "$bin/$program" ]]; then
    echo "demo: $bin/$program is missing; build it first:" >&2
    echo "  cmake -S . -B $build && cmake --build $build --target Zelvan analyser-sim velmar-folder" >&2
    exit 1
  fi
done
if ! command -v sqlite3 >/dev/null; then
  echo "demo: the sqlite3 shell is missing (apt-get install sqlite3)" >&2
  exit 1
fi

# Who takes the messages over: Velmar on the desktop, Velmar under Xvfb, or nobody.
mode=zelvan
if [[ ! -x "$bin/Velmar" ]]; then
  echo "demo: $bin/Velmar is not built: only Zelvan runs" >&2
elif [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  mode=desktop
elif command -v xvfb-run >/dev/null; then
  mode=xvfb
else
  echo "demo: no display and no Xvfb (apt-get install xvfb xauth): only Zelvan runs" >&2
fi

work=$(mktemp -d)
pids=()
cleanup() {
  # Velmar and the Zelvan it started are not all children of this script: each is ended by
  # its own process id, and only while that id still runs the program folder's executable.
  # The receiver of analyser 2 is known by its record in the folder.
  local zelvan2=
  if [[ -f "$folder/Zelvan2.pid" ]]; then
    zelvan2=$(cut -d' ' -f1 <"$folder/Zelvan2.pid" | head -n1)
  fi
  for pid in "${velmar:-}" "${zelvan:-}" "$zelvan2"; do
    if [[ -n $pid && "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" == "$folder"/* ]]; then
      kill "$pid" 2>/dev/null || true
    fi
  done
  if [[ -n "${xvfb:-}" ]]; then
    wait "$xvfb" 2>/dev/null || true # xvfb-run stops its Xvfb once Velmar has ended
  fi
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# child_running PARENT PROGRAM: the id of PARENT's child that runs the executable PROGRAM.
child_running() {
  local pid
  for pid in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    if [[ "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" == "$2" ]]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds, at most SECONDS long.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    if ((SECONDS >= deadline)); then
      return 1
    fi
    sleep 0.1
  done
}

# sim_pty OUT NAME: the pseudo-terminal a started analyser-sim announced in OUT; ends the
# demo when it did not start.
sim_pty() {
  if ! wait_for 10 grep -q '^PTY ' "$1"; then
    echo "demo: $2 did not start:" >&2
    cat "$1" >&2
    exit 1
  fi
  sed -n 's/^PTY //p' "$1"
}

# port_file PTY [PROTOCOL]: a port settings file for the line PTY at 9600 8N1.
port_file() {
  printf '[ComPort1]\r\nPort=%s\r\nBaudRate=9600\r\nStopBits=1\r\nDataBits=8\r\nParity=None\r\nFlowControl=None\r\n' "$1"
  if [[ -n "${2:-}" ]]; then
    printf '[Analizator]\r\nProtokol=%s\r\n' "$2"
  fi
}

echo "== program folder $folder"
"$bin/velmar-folder" "$folder"
folder=$(cd "$folder" && pwd)
printf '[ETX][CR][LF]\r\n' >"$folder/EndOfDataCode.txt"
first_new=$(sqlite3 "$folder/Buffer.mdb" "SELECT COALESCE(MAX(BUF_CdiBuffer), 0) + 1 FROM Buffer")

echo "== analyser-sim on a pseudo-terminal"
mkfifo "$work/start"
# Ident numbers of their own for each run: a number that already has results today would be
# held as a duplicate for the laboratory to resolve, not shown as a new sample.
prefix="D$(date +%H%M%S)-"
demo_patient="${prefix}2"
"$bin/analyser-sim" --count "$count" --controls "$controls" --items 4 --print-sent --wait-start \
  --ident-prefix "$prefix" \
  <"$work/start" >"$work/sim.out" 2>&1 &
pids+=($!)
sim=$!
exec 3>"$work/start"
pty=$(sim_pty "$work/sim.out" analyser-sim) || exit 1
echo "line: $pty"
port_file "$pty" >"$folder/ComPodesavanja.Ini"

# The second analyser only where Velmar starts its receiver.
if [[ $mode == zelvan ]]; then
  astm=0
fi
if ((astm > 0)); then
  echo "== analyser 2 (ASTM) on a pseudo-terminal of its own"
  mkfifo "$work/start2"
  "$bin/analyser-sim" --protocol astm --count "$astm" --items 4 --print-sent --wait-start \
    --ident-prefix "A$(date +%H%M%S)-" <"$work/start2" >"$work/sim2.out" 2>&1 &
  pids+=($!)
  sim2=$!
  exec 4>"$work/start2"
  pty2=$(sim_pty "$work/sim2.out" "analyser-sim --protocol astm") || exit 1
  echo "line of analyser 2: $pty2"
  port_file "$pty2" ASTM >"$folder/ComPodesavanja2.Ini"
else
  rm -f "$folder/ComPodesavanja2.Ini"
fi

if [[ $mode == zelvan ]]; then
  echo "== Zelvan in $folder"
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "no display: Zelvan runs offscreen and its dialogs go to $work/zelvan.log"
    export QT_QPA_PLATFORM=offscreen LABHOST_AUTO_DIALOGS=
  fi
  (cd "$folder" && exec ./Zelvan) >"$work/zelvan.log" 2>&1 &
  pids+=($!)
else
  first_header=$(sqlite3 "$folder/Zirevor902.mdb" \
    "SELECT COALESCE(MAX(ZRT_CdiZaglavljeRezultataTestova), 0) + 1 FROM tblZaglavljeRezultataTestova")
  if [[ $(sqlite3 "$folder/Zirevor902.mdb" "SELECT count(*) FROM tblSifrarnikKanala") == 0 ]]; then
    # Channels 1 to 4 of disk set 1 (those analyser-sim sends) with one range each, so that
    # the results show in Velmar's grid and get their H and L flags.
    echo "== demo code list: channels 1 to 4 of disk set 1 with reference ranges (channels 1 and 3 with critical limits)"
    sqlite3 "$folder/Zirevor902.mdb" "
      BEGIN;
      INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_CosSkracenica, SFK_DssNaziv,
                                      SFK_CosJedinice, SFK_NuiRedosledStampe)
        VALUES (1, '1', 'K1', 'Demo kanal 1', 'mmol/L', 1), (1, '2', 'K2', 'Demo kanal 2', 'mmol/L', 2),
               (1, '3', 'K3', 'Demo kanal 3', 'U/L', 3), (1, '4', 'K4', 'Demo kanal 4', 'g/L', 4);
      INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, MAX_VldVremeStarostOd,
                                      MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd,
                                      MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo)
        SELECT SFK_CdiSifrarnikKanala, 0, 'dana', 200, 'godina', 2000, 6000, 3000, 7000
        FROM tblSifrarnikKanala WHERE SFK_OpiDisketa = 1;
      -- Channels 1 and 3 have critical limits too: their extreme results wait for an
      -- acknowledgement.
      UPDATE tblMaxMinVrednosti SET MAX_NusKriticnoZeneOd = 1000, MAX_NusKriticnoZeneDo = 9000,
                                    MAX_NusKriticnoMuskarciOd = 1500, MAX_NusKriticnoMuskarciDo = 9500
        WHERE MAX_CdiSifrarnikKanala IN (SELECT SFK_CdiSifrarnikKanala FROM tblSifrarnikKanala
                                         WHERE SFK_OpiDisketa = 1 AND SFK_CosKanal = '1');
      UPDATE tblMaxMinVrednosti SET MAX_NusKriticnoZeneOd = 1800, MAX_NusKriticnoZeneDo = 9000,
                                    MAX_NusKriticnoMuskarciOd = 2500, MAX_NusKriticnoMuskarciDo = 9500
        WHERE MAX_CdiSifrarnikKanala IN (SELECT SFK_CdiSifrarnikKanala FROM tblSifrarnikKanala
                                         WHERE SFK_OpiDisketa = 1 AND SFK_CosKanal = '3');
      COMMIT;"
  fi
  # Delta limits: channel 2 by 20 % and channel 4 by 500 within 30 days of the patient's
  # previous result (a folder of an older build gets them once Velmar has upgraded it).
  if [[ $(sqlite3 "$folder/Zirevor902.mdb" \
          "SELECT count(*) FROM pragma_table_info('tblSifrarnikKanala') WHERE name = 'SFK_NusDeltaGranica'") == 1 ]]; then
    echo "== demo delta limits: channel 2 by 20 %, channel 4 by 500, within 30 days"
    sqlite3 "$folder/Zirevor902.mdb" "
      UPDATE tblSifrarnikKanala SET SFK_NusDeltaGranica = 20, SFK_CosDeltaVrsta = '%', SFK_OpiDeltaDani = 30
        WHERE SFK_OpiDisketa = 1 AND SFK_CosKanal = '2' AND SFK_NusDeltaGranica IS NULL;
      UPDATE tblSifrarnikKanala SET SFK_NusDeltaGranica = 500, SFK_CosDeltaVrsta = 'A', SFK_OpiDeltaDani = 30
        WHERE SFK_OpiDisketa = 1 AND SFK_CosKanal = '4' AND SFK_NusDeltaGranica IS NULL;"
  fi
  # Results are released after validation in this run: F12 in Velmar validates a patient's
  # results and releases them. A folder made by an older build gets the setting once Velmar
  # has upgraded it, from the settings menu.
  if [[ $(sqlite3 "$folder/Zirevor902.mdb" \
          "SELECT count(*) FROM sqlite_master WHERE name = 'tblPodesavanjeProvere'") == 1 ]]; then
    echo "== results are released after validation (F12 in Velmar)"
    sqlite3 "$folder/Zirevor902.mdb" "UPDATE tblPodesavanjeProvere SET PPR_OplPosleProvere = 1"
  fi
  echo "== Velmar in $folder (it starts Zelvan)"
  if [[ $mode == desktop ]]; then
    "$folder/Velmar" >"$work/velmar.log" 2>&1 &
    velmar=$!
    pids+=($velmar)
  else
    echo "no display: Velmar runs under xvfb-run; its dialogs are answered and logged in $work/velmar.log"
    # At the end it is closed as by Esc: the closing questions are answered Yes, so it drains
    # Buffer.mdb, stops Zelvan and moves the day into Arhiva.mdb; the next run starts empty.
    mkdir -m 700 "$work/runtime"
    XDG_RUNTIME_DIR="$work/runtime" LABHOST_AUTO_DIALOGS=Yes,Yes \
      xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$folder/Velmar" >"$work/velmar.log" 2>&1 &
    xvfb=$!
    if ! velmar=$(wait_for 20 child_running "$xvfb" "$folder/Velmar"); then
      echo "demo: Velmar did not start under xvfb-run:" >&2
      cat "$work/velmar.log" >&2
      exit 1
    fi
  fi
  if ! zelvan=$(wait_for 20 child_running "$velmar" "$folder/Zelvan"); then
    echo "demo: Velmar did not start Zelvan:" >&2
    cat "$work/velmar.log" >&2
    exit 1
  fi
fi

if [[ $mode != zelvan ]]; then
  # Velmar brings an older working file up to date when it opens it.
  qc_tables() {
    [[ $(sqlite3 "$folder/Zirevor902.mdb" \
         "SELECT count(*) FROM sqlite_master WHERE name = 'tblKontrolniMaterijali'") == 1 ]]
  }
  if wait_for 20 qc_tables &&
     [[ $(sqlite3 "$folder/Zirevor902.mdb" "SELECT count(*) FROM tblKontrolniMaterijali") == 0 ]]; then
    # The two control levels analyser-sim sends (samples 9001 and 9002) with the targets it
    # draws its values around: mean 10 x channel x level, SD 2 % of it.
    echo "== demo control materials: levels 1 and 2, targets for channels 1 to 4 of disk set 1"
    sqlite3 "$folder/Zirevor902.mdb" "
      BEGIN;
      INSERT INTO tblKontrolniMaterijali (KMA_DssNaziv, KMA_OpiNivo, KMA_CosLot, KMA_VldIstice, KMA_CosSampleNo)
        VALUES ('Demo kontrola N', 1, 'D1', date('now', '+1 year'), '9001'),
               ('Demo kontrola P', 2, 'D2', date('now', '+1 year'), '9002');
      WITH RECURSIVE k(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM k WHERE c < 4)
      INSERT INTO tblKontrolniCiljevi (KCI_CdiKontrolniMaterijal, KCI_OpiDisketa, KCI_CosKanal,
                                       KCI_NusSrednja, KCI_NusSD, KCI_VldOd)
        SELECT m.KMA_CdiKontrolniMaterijal, 1, CAST(k.c AS TEXT), 10.0 * k.c * m.KMA_OpiNivo,
               0.2 * k.c * m.KMA_OpiNivo, date('now', '-30 days')
        FROM tblKontrolniMaterijali m, k;
      COMMIT;"
  fi
fi

# The demo patient of sample 2, entered before her results arrive, and her earlier days in the
# archive (once; a closed run adds its own day): channel 2 rose by more than 20 % since.
if [[ $mode != zelvan &&
      $(sqlite3 "$folder/Zirevor902.mdb" "SELECT count(*) FROM pragma_table_info('tblPacijenti') WHERE name = 'PAC_CosJmbg'") == 1 &&
      $(sqlite3 "$folder/Arhiva.mdb" "SELECT count(*) FROM pragma_table_info('ArhivaSRT') WHERE name = 'SRT_CosKanal'") == 1 &&
      $(sqlite3 "$folder/Arhiva.mdb" "SELECT count(*) FROM pragma_table_info('ArhivaZRT') WHERE name = 'PAC_CosJmbg'") == 1 ]]; then
  echo "== demo patient $demo_patient: Jelena Marković, JMBG 1204961715012, with earlier results in the archive"
  sqlite3 "$folder/Zirevor902.mdb" "
    INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, PAC_DssOdelenje,
                              PAC_VldDatumRodjenja, PAC_StampajDatRodj, PAC_CosJmbg)
      VALUES ('$demo_patient', 'Jelena', 'Marković', 'ženski', 'Interno', '1961-04-12', 1, '1204961715012')"
  if [[ $(sqlite3 "$folder/Arhiva.mdb" "SELECT count(*) FROM ArhivaZRT WHERE PAC_CosJmbg = '1204961715012'") == 0 ]]; then
    sqlite3 "$folder/Arhiva.mdb" "
      BEGIN;
      WITH d(ident, dan) AS (VALUES ('DEMO-60', date('now', '-60 days')), ('DEMO-20', date('now', '-20 days')),
                                    ('DEMO-5', date('now', '-5 days')))
      INSERT INTO ArhivaZRT (PAC_CdiPacijenti, PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, ZRT_CosIdentNo, PAC_DssPol,
                             PAC_VldDatumRodjenja, PAC_OplStampaj, ZRT_VldDatum, PAC_StampajDatRodj, PAC_DssKomentar,
                             PAC_DssOdelenje, ZRT_OpiAnalizator, PAC_CosJmbg)
        SELECT 1, ident, 'Jelena', 'Marković', ident, 'ženski', '1961-04-12', 0, dan, 1, '', 'Interno', 1, '1204961715012'
        FROM d;
      WITH r(ident, dan, kanal, naziv, jedinice, rezultat) AS (VALUES
          ('DEMO-60', date('now', '-60 days'), '2', 'Demo kanal 2', 'mmol/L', 1520.0),
          ('DEMO-20', date('now', '-20 days'), '2', 'Demo kanal 2', 'mmol/L', 1575.0),
          ('DEMO-5', date('now', '-5 days'), '2', 'Demo kanal 2', 'mmol/L', 1610.0),
          ('DEMO-60', date('now', '-60 days'), '4', 'Demo kanal 4', 'g/L', 2810.0),
          ('DEMO-20', date('now', '-20 days'), '4', 'Demo kanal 4', 'g/L', 2950.0),
          ('DEMO-5', date('now', '-5 days'), '4', 'Demo kanal 4', 'g/L', 2890.0))
      INSERT INTO ArhivaSRT (SRT_CosPatVred, SRT_OpiDisketa, ZRT_CosIdentNo, SFK_CosSkracenica, SFK_DssNaziv,
                             SRT_CosRezultat, SRT_DssPrioritet, MAX_NusZeneOd, MAX_NusZeneDo, MAX_NusMuskarciOd,
                             MAX_NusMuskarciDo, SFK_CosJedinice, SRT_VldDatum, SRT_CosKanal, SRT_CosRezultatTekst)
        SELECT '', 1, ident, 'K' || kanal, naziv, rezultat, 'Rutina', 2000, 6000, 3000, 7000, jedinice, dan, kanal,
               printf('%.1f', rezultat)
        FROM r;
      COMMIT;"
  fi
fi

echo go >&3
if ((astm > 0)); then
  echo go >&4
fi
if ! wait_for 60 bash -c "! kill -0 $sim 2>/dev/null"; then
  echo "demo: analyser-sim did not finish within 60 s" >&2
fi
sim_status=0
store_status=0
wait "$sim" || sim_status=$?
cat "$work/sim.out"
if ((astm > 0)); then
  if ! wait_for 60 bash -c "! kill -0 $sim2 2>/dev/null"; then
    echo "demo: analyser-sim of analyser 2 did not finish within 60 s" >&2
  fi
  wait "$sim2" || sim_status=$?
  echo "== analyser 2 (ASTM)"
  cat "$work/sim2.out"
fi
if [[ -s "$work/zelvan.log" ]]; then
  echo "== Zelvan said"
  cat "$work/zelvan.log"
fi

if [[ $mode == zelvan ]]; then
  echo "== rows stored in $folder/Buffer.mdb (control bytes as tokens)"
  sqlite3 -header -column "$folder/Buffer.mdb" "
    SELECT BUF_CdiBuffer AS id,
           replace(replace(replace(replace(BUF_DssCode,
             char(2), '[STX]'), char(3), '[ETX]'), char(13), '[CR]'), char(10), '[LF]') AS text
    FROM Buffer WHERE BUF_CdiBuffer >= $first_new ORDER BY BUF_CdiBuffer"
else
  # Velmar takes one row per 150 ms tick; a row leaves Buffer.mdb at the tick after its
  # results are stored.
  stored() {
    [[ $(sqlite3 "$folder/Zirevor902.mdb" "SELECT count(*) FROM tblZaglavljeRezultataTestova
                                           WHERE ZRT_CdiZaglavljeRezultataTestova >= $first_header") -ge $((count + controls + astm)) &&
       $(sqlite3 "$folder/Buffer.mdb" "SELECT count(*) FROM Buffer") == 0 ]]
  }
  if ! wait_for 60 stored; then
    echo "demo: Velmar did not store every message within 60 s" >&2
    store_status=1
  fi
  echo "== results stored by Velmar in $folder/Zirevor902.mdb"
  sqlite3 -header -column "$folder/Zirevor902.mdb" "
    SELECT h.ZRT_OpiAnalizator AS analyser, h.ZRT_CosIdentNo AS ident, h.ZRT_CosSampleNo AS sample,
           i.SRT_CosKanal AS channel,
           i.SRT_CosRezultat AS result, ifnull(i.SRT_CosAlarm, '') AS alarm,
           ifnull(i.SRT_CosPatVred, '') AS flag, ifnull(i.SRT_CosDelta, '') AS delta,
           ifnull(i.SRT_CosDeltaPrethodni || ' (' || i.SRT_VldDeltaPrethodni || ')', '') AS previous,
           i.SRT_OpiDisketa AS disk,
           i.SRT_DssPrioritet AS priority, substr(i.SRT_VltVreme, 12) AS stored_at
    FROM tblZaglavljeRezultataTestova h
    JOIN tblStavkeRezultataTestova i ON i.SRT_CdiZaglavljeRezultataTestova = h.ZRT_CdiZaglavljeRezultataTestova
    WHERE h.ZRT_CdiZaglavljeRezultataTestova >= $first_header
    ORDER BY i.SRT_CdiStavkeRezulataTestova"
  echo "== control results and the Westgard rules they broke (Kontrola kvaliteta)"
  sqlite3 -header -column "$folder/Zirevor902.mdb" "
    SELECT r.KRE_CosIdentNo AS control, ifnull(m.KMA_DssNaziv, 'unassigned') AS material,
           r.KRE_CosKanal AS channel, r.KRE_CosRezultat AS result, r.KRE_NusSrednja AS target,
           r.KRE_NusSD AS sd,
           ifnull((SELECT group_concat(KKR_CosPravilo, ', ') FROM tblKontrolnaKrsenja
                   WHERE KKR_CdiKontrolniRezultat = r.KRE_CdiKontrolniRezultat), '') AS rules
    FROM tblKontrolniRezultati r
    LEFT JOIN tblKontrolniMaterijali m ON m.KMA_CdiKontrolniMaterijal = r.KRE_CdiKontrolniMaterijal
    WHERE r.KRE_CdiZaglavljeRezultataTestova >= $first_header
    ORDER BY r.KRE_CdiKontrolniRezultat"
  echo "rows still waiting in Buffer.mdb: $(sqlite3 "$folder/Buffer.mdb" "SELECT count(*) FROM Buffer")"
  echo "== critical results waiting for an acknowledgement (the band over Velmar's window)"
  sqlite3 -header -column "$folder/Zirevor902.mdb" "
    SELECT h.ZRT_CosIdentNo AS ident, i.SRT_CosKanal AS channel, i.SRT_CosRezultat AS result,
           i.SRT_CosPatVred AS flag
    FROM tblStavkeRezultataTestova i
    JOIN tblZaglavljeRezultataTestova h ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova
    WHERE i.SRT_CosPatVred IN ('HH', 'LL') AND i.SRT_VltKriticnoPotvrda IS NULL
      AND h.ZRT_CdiZaglavljeRezultataTestova >= $first_header"
  # The delta check runs after the results are stored: the demo patient's items are judged
  # once it has passed.
  checked() {
    [[ $(sqlite3 "$folder/Zirevor902.mdb" "SELECT count(*) FROM tblStavkeRezultataTestova i
          JOIN tblZaglavljeRezultataTestova h ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova
          WHERE h.ZRT_CosIdentNo = '$demo_patient' AND i.SRT_CosKanal IN ('2', '4') AND i.SRT_CosDelta IS NULL") == 0 ]]
  }
  if [[ -x "$bin/velmar-print" ]] &&
     [[ $(sqlite3 "$folder/Zirevor902.mdb" "SELECT count(*) FROM tblPacijenti WHERE PAC_CosIdentNo = '$demo_patient'") == 1 ]] &&
     wait_for 20 checked; then
    echo "== the demo patient's cumulative report"
    "$bin/velmar-print" "$folder" cumulative --ident "$demo_patient" --pdf "$folder/Kumulativni-$demo_patient.pdf" \
      --overwrite || echo "demo: the cumulative report was not written" >&2
  fi
  if [[ -s "$work/velmar.log" ]]; then
    echo "== Velmar said"
    cat "$work/velmar.log"
  fi
  if [[ $mode == desktop ]] && ((sim_status == 0 && store_status == 0)); then
    echo "== Velmar stays open: its button \"Arhiva\" opens the archive; close its window to end the demo"
    wait "$velmar" || true
    velmar=
  elif [[ $mode == xvfb ]]; then
    # The day's samples get patients (only results of patients are archived with their
    # items); then Velmar is closed as by Esc: the day moves into Arhiva.mdb.
    sqlite3 "$folder/Zirevor902.mdb" "
      INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, PAC_DssOdelenje,
                                PAC_VldDatumRodjenja, PAC_StampajDatRodj)
      SELECT DISTINCT ZRT_CosIdentNo, 'Demo', 'Pacijent ' || ZRT_CosSampleNo, 'ženski', 'Interno', '1970-01-01', 1
      FROM tblZaglavljeRezultataTestova h
      WHERE ZRT_CdiZaglavljeRezultataTestova >= $first_header
        AND NOT EXISTS (SELECT 1 FROM tblPacijenti p WHERE p.PAC_CosIdentNo = h.ZRT_CosIdentNo)"
    kill "$velmar" 2>/dev/null || true
    if ! wait_for 60 bash -c "! kill -0 $velmar 2>/dev/null"; then
      echo "demo: Velmar did not close within 60 s" >&2
    fi
    velmar=
  fi
  echo "== the archive $folder/Arhiva.mdb (open it with $folder/Arhiva)"
  sqlite3 "$folder/Arhiva.mdb" "SELECT count(*) || ' headers, ' || (SELECT count(*) FROM ArhivaSRT) || ' items' FROM ArhivaZRT"
  sqlite3 -header -column "$folder/Arhiva.mdb" "
    SELECT AZR_Cdi AS id, ZRT_OpiAnalizator AS analyser, ZRT_CosIdentNo AS ident, ZRT_VldDatum AS day,
           (SELECT count(*) FROM ArhivaSRT s WHERE s.ZRT_CosIdentNo = z.ZRT_CosIdentNo
                                              AND s.SRT_VldDatum = z.ZRT_VldDatum) AS items
    FROM ArhivaZRT z ORDER BY AZR_Cdi DESC LIMIT $((count + astm))"
fi

if ((sim_status != 0)); then
  echo "demo: not every message was answered correctly (analyser-sim exit code $sim_status)" >&2
  exit 1
fi
if ((store_status != 0)); then
  exit 1
fi
echo "== done: $count messages and $controls control samples of analyser 1 and $astm ASTM messages of analyser 2 answered and stored"
