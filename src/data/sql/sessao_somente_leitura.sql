-- 1 when this session cannot write: a read-only transaction (or its default)
-- or a server in recovery, such as a hot standby.
SELECT CASE WHEN current_setting('transaction_read_only') = 'on'
              OR current_setting('in_hot_standby', true) = 'on'
              OR pg_is_in_recovery()
            THEN 1 ELSE 0 END AS "SOMENTE_LEITURA"
