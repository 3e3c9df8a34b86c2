## The fields of one CSV line as the tables write it, quotes removed.
function fields = csv_fields (line)
  tokens = regexp (line, '(?:^|,)("(?:[^"]|"")*"|[^,]*)', "tokens");
  fields = cellfun (@(t) t{1}, tokens, "UniformOutput", false);
  for i = 1:numel (fields)
    if (! isempty (fields{i}) && fields{i}(1) == '"')
      fields{i} = strrep (fields{i}(2:end-1), '""', '"');
    endif
  endfor
endfunction
