## A small record set in folder f for the merge and output tests: a comment
## line, then seven records, line L+1 being record L: pairs (1, 3, 5),
## single components (2, 4, 6) and a missing file (7); its three shards
## written by recordtable with the options o.
function [list, shards, o] = small_record_set (f)
  text = "# a small set\n";
  for k = 1:6
    p = synthetic_motion (300 + 10 * k, 0.01, k);
    if (mod (k, 2) == 1)
      fixture (f, sprintf ("p%d_1.AT2", k), peer_text (p, 0.01));
      fixture (f, sprintf ("p%d_2.AT2", k), peer_text (synthetic_motion (300 + 10 * k, 0.01, k + 50), 0.01));
      text = [text, sprintf("p%d_1.AT2 p%d_2.AT2\n", k, k)];
    else
      fixture (f, sprintf ("s%d.AT2", k), peer_text (p, 0.01));
      text = [text, sprintf("s%d.AT2\n", k)];
    endif
  endfor
  text = [text, "missing.AT2\n"];
  list = fixture (f, "list.txt", text);
  o = {"Periods", [0.1 1], "Damping", [0.02 0.05], "Percentiles", [50 100], "Workers", 1};
  shards = cell (1, 3);
  for k = 1:3
    shards{k} = fullfile (f, sprintf ("shard%d.csv", k));
    evalc ("recordtable (list, shards{k}, 'Shard', [k 3], o{:});");
  endfor
endfunction
