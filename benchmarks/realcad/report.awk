# Turns realcad.sh's results.tsv into its printed table and summary.
# Run as: awk -F'\t' -v meshers=ours,netgen,gmsh -f report.awk results.tsv

function ratio(a, b) { return (a == "" || b == "") ? "" : (a < 0.01 ? 0.01 : a) / (b < 0.01 ? 0.01 : b) }
function shown(x, format) { return x == "" ? "-" : sprintf(format, x) }
function median(values, n,    i, j, t) {
  for (i = 2; i <= n; ++i)
    for (j = i; j > 1 && values[j - 1] > values[j]; --j) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
  return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
}

NR == 1 { next }
{
  file = $1; m = $9
  if (!(file in seen)) { seen[file] = 1; order[++files] = file; kind[file] = $2; maxh[file] = $7 }
  key = file SUBSEP m
  status[key] = $10; cpu[key] = $13; wall[key] = $14; mib[key] = $15; nodes[key] = $16
  surface[key] = $18; volume[key] = $19; conf[key] = $20; pos[key] = $21; err[key] = $23; note[key] = $25
}

END {
  count = split(meshers, list, ",")
  format = "%-34s %-12s %9s %-6s %-7s %-4s %-3s %8s %8s %8s %7s %8s %8s %8s %8s %8s  %s\n"
  printf format, "file", "kind", "maxh", "mesher", "status", "conf", "pos", "vol.err%", "cpu s", "wall s", "MiB",
         "nodes", "surface", "volume", "cpu/ng", "cpu/gmsh", "note"
  for (f = 1; f <= files; ++f) {
    file = order[f]
    for (i = 1; i <= count; ++i) {
      m = list[i]; key = file SUBSEP m
      ok = status[key] == "ok"
      toNetgen = (m == "ours" && ok && status[file SUBSEP "netgen"] == "ok") ? ratio(cpu[key], cpu[file SUBSEP "netgen"]) : ""
      toGmsh = (m == "ours" && ok && status[file SUBSEP "gmsh"] == "ok") ? ratio(cpu[key], cpu[file SUBSEP "gmsh"]) : ""
      printf format, i == 1 ? file : "", i == 1 ? kind[file] : "", i == 1 ? sprintf("%.4g", maxh[file]) : "", m,
             status[key], ok ? conf[key] : "-", ok ? pos[key] : "-", ok && err[key] != "-" ? shown(err[key], "%.3f") : "-",
             status[key] ~ /^(ok|fail|timeout)$/ ? shown(cpu[key], "%.2f") : "-",
             status[key] ~ /^(ok|fail|timeout)$/ ? shown(wall[key], "%.2f") : "-",
             status[key] ~ /^(ok|fail|timeout)$/ ? shown(mib[key], "%.0f") : "-",
             ok ? nodes[key] : "-", ok ? surface[key] : "-", ok ? volume[key] : "-",
             shown(toNetgen, "%.2f"), shown(toGmsh, "%.2f"), substr(note[key], 1, 60)
    }
  }

  print ""
  print "summary (" files " files):"
  for (i = 1; i <= count; ++i) {
    m = list[i]; delete tally; valid = 0
    for (f = 1; f <= files; ++f) {
      key = order[f] SUBSEP list[i]; ++tally[status[key]]
      if (status[key] == "ok" && conf[key] == "yes" && pos[key] != "no") ++valid
    }
    line = sprintf("  %-6s ok %d of %d, valid (conforming, positive) %d", m, tally["ok"] + 0, files, valid)
    for (s in tally) if (s != "ok") line = line sprintf(", %s %d", s, tally[s])
    print line
  }

  oursRan = 0
  for (f = 1; f <= files; ++f) if (status[order[f] SUBSEP "ours"] ~ /^(ok|fail|timeout)$/) oursRan = 1
  if (meshers ~ /(^|,)ours(,|$)/ && !oursRan)
    print "  ours did not run (missing program): no comparison"
  if (oursRan) {
    for (i = 1; i <= count; ++i) {
      peer = list[i]
      if (peer == "ours") continue
      missed = ""
      for (f = 1; f <= files; ++f)
        if (status[order[f] SUBSEP peer] == "ok" && status[order[f] SUBSEP "ours"] != "ok")
          missed = missed " " order[f] "(" status[order[f] SUBSEP "ours"] ")"
      print "  meshed by " peer " but not by ours:" (missed == "" ? " none" : missed)
    }
    for (i = 1; i <= count; ++i) {
      peer = list[i]
      if (peer == "ours") continue
      n = 0; logSum = 0; worst = 0; worstFile = ""; delete values
      for (f = 1; f <= files; ++f) {
        all = 1
        for (j = 1; j <= count; ++j) if (status[order[f] SUBSEP list[j]] != "ok") all = 0
        if (!all) continue
        r = ratio(cpu[order[f] SUBSEP "ours"], cpu[order[f] SUBSEP peer])
        values[++n] = r; logSum += log(r)
        if (r > worst) { worst = r; worstFile = order[f] }
      }
      if (n == 0)
        print "  processor time ours/" peer ": no file that every mesher meshed"
      else
        printf "  processor time ours/%s over %d files that every mesher meshed: median %.2f, geometric mean %.2f, worst %.2f (%s)\n",
               peer, n, median(values, n), exp(logSum / n), worst, worstFile
    }
  }
}
