SELECT date_trunc('second', agora::timestamp) AS "Data",
       extract(timezone FROM agora)::integer AS "Deslocamento"
FROM (SELECT clock_timestamp() AS agora) relogio
