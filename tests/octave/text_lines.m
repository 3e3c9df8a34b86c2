## The lines of a text that ends with a line feed (a cell row, without the
## line feeds); and, given a cell of lines, the text that ends with one.
##   lines = text_lines (text)     text = text_lines (lines)
function out = text_lines (x)
  if (iscell (x))
    out = [strjoin(x, "\n"), "\n"];
  else
    ends = find (x == "\n");
    starts = [1, ends(1:end-1) + 1];
    out = arrayfun (@(a, b) x(a:b-1), starts, ends, "UniformOutput", false);
  endif
endfunction
